#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The generated grovane.lang loaded by GtkSourceView 4 (through python3-gi) and a sample
coloured with it: each word gets the style the grammar gives it. Exit 77 when the
GObject bindings or GtkSourceView are not installed."""
import os
import sys

try:
    import gi
    gi.require_version('GtkSource', '4')
    gi.require_version('Gdk', '3.0')
    from gi.repository import Gdk, GtkSource
except (ImportError, ValueError) as e:
    print(f'SKIP: GtkSourceView 4 for python3-gi is not installed ({e})')
    sys.exit(77)

SAMPLE = '''REM colours
:start
INFO Hello %A
%B = @UPPER("a,b")
DIALOG CREATE,T,-1,0,200,100,EDIT(E1;10;10;;;x;PASSWORD)
REMARK is no comment
'''

# (line, column, style id, whether it must be there)
EXPECTED = [
    (0, 0, 'comment', True), (1, 1, 'label', True), (2, 0, 'command', True),
    (2, 11, 'variable', True), (2, 5, 'command', False), (3, 5, 'function', True),
    (3, 12, 'string', True), (4, 0, 'command', True), (4, 29, 'element', True),
    (4, 47, 'style', True), (5, 0, 'comment', False),
]


def scheme_colour(manager, scheme, style_id):
    """The foreground the scheme gives a style, following the styles' map-to chain."""
    while scheme.get_style(style_id) is None:
        language = manager.get_language(style_id.split(':')[0])
        style_id = language.get_style_fallback(style_id)
    rgba = Gdk.RGBA()
    rgba.parse(scheme.get_style(style_id).props.foreground)
    return rgba.to_string()


def main():
    folder = os.path.abspath(sys.argv[1])
    manager = GtkSource.LanguageManager()
    manager.set_search_path([folder] + manager.get_search_path())
    language = manager.get_language('grovane')
    if language is None:
        print(f'grovane.lang was not loaded from {folder}')
        return 1
    if manager.guess_language('script.gvc', None) != language:
        print('*.gvc is not recognised as the language')
        return 1
    scheme = GtkSource.StyleSchemeManager.get_default().get_scheme('classic')
    buffer = GtkSource.Buffer.new_with_language(language)
    buffer.set_style_scheme(scheme)
    buffer.set_text(SAMPLE)
    buffer.ensure_highlight(buffer.get_start_iter(), buffer.get_end_iter())
    failures = []
    for line, column, style, wanted in EXPECTED:
        colour = scheme_colour(manager, scheme, f'grovane:{style}')
        it = buffer.get_iter_at_line_offset(line, column)
        colours = {tag.props.foreground_rgba.to_string() for tag in it.get_tags()
                   if tag.props.foreground_set}
        if (colour in colours) != wanted:
            failures.append(f'line {line + 1} column {column + 1}: colours {sorted(colours)}, '
                            f'{"expected" if wanted else "unexpected"} {colour} of {style}')
    for failure in failures:
        print(failure)
    print(f'{len(EXPECTED)} places checked, {len(failures)} wrong')
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
