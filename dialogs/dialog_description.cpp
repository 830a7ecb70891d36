// SPDX-License-Identifier: MIT
// Reading a DIALOG CREATE description from script lines into its model and writing it back.
#include "dialogs/dialog_description.h"

#include <algorithm>

namespace {

// Turns the script lines of a dialog description into a DialogModel and back. ReadDialogLines
// collects the lines from the caret on, ParseDialog draws parameters from them through
// ParameterSplitter, and WriteDialog joins a model into lines again. The splitter consumes its
// text, so parameters must be drawn in the order they are written: command, title, four geometry
// fields, then elements.
bool StartsWithIgnoringCase(TextView text, TextView prefix) {
    return text.size() >= prefix.size() &&
           EqualsIgnoringAsciiCase(text.substr(0, prefix.size()), prefix);
}

// A line without the continuation marks and empty parameters at its end: every trailing
// "," and every trailing "," followed by blanks and "-" goes, however many there are, and
// the rest is trimmed. The run reads them so too: a mark ends the line's parameters, and
// an empty parameter ends the description.
TextView WithoutMarks(TextView line) {
    line = TrimControl(line);
    for (;;) {
        if (!line.empty() && line.back() == U',') {
            line = TrimControl(line.substr(0, line.size() - 1));
            continue;
        }
        if (line.empty() || line.back() != U'-') return line;
        const TextView before = TrimControl(line.substr(0, line.size() - 1));
        if (before.empty() || before.back() != U',') return line;
        line = TrimControl(before.substr(0, before.size() - 1));
    }
}

// The parameters of a description's lines, one after another, as the dialog editor splits
// them (nothing is expanded). The DIALOG CREATE line gives the command, the title and the
// geometry, as the run reads them from that line alone; elements follow on it and on the
// lines after it.
//
// Reading and writing must agree whatever the lines hold, so that what the editor writes
// reads back as the same description: the marks at the end of a line are taken off before
// its elements are split (a bracket or a quote left open cannot swallow them), a quote
// counts only when another one follows on its line (an unpaired quote is a character like
// any other), and a line that is left as "-" holds nothing.
class ParameterSplitter {
  public:
    // Keeps a reference to the lines, which must outlive the splitter.
    explicit ParameterSplitter(const std::vector<Text>& lines) : lines_(lines) {
        if (!lines_.empty()) working_ = Text(TrimControl(lines_[0]));
        next_ = 1;
    }

    bool Exhausted() const { return working_.empty() && next_ >= lines_.size(); }

    // The next parameter of the DIALOG CREATE line, trimmed: the text up to the first
    // comma outside quotes. Empty once that line is used up.
    Text NextOnFirstLine() { return onFirstLine_ ? Split(false) : Text(); }

    // The next element parameter, trimmed: the text up to the first comma at bracket depth
    // zero or less and outside quotes. The next line is taken when the working line is
    // used up.
    Text Next() {
        if (onFirstLine_) {
            onFirstLine_ = false;
            Load(Text(working_));
        }
        while (working_.empty() && next_ < lines_.size())
            Load(lines_[next_++]);
        return Split(true);
    }

  private:
    Text Split(bool brackets) {
        int depth = 0;
        bool quoted = false;
        size_t end = 0;
        for (; end < working_.size(); ++end) {
            const char32_t c = working_[end];
            if (c == U'"') {
                if (quoted || working_.find(U'"', end + 1) != Text::npos) quoted = !quoted;
            } else if (quoted) {
                continue;
            } else if (brackets && c == U'(') {
                ++depth;
            } else if (brackets && c == U')') {
                --depth;
            } else if (c == U',' && depth <= 0) {
                break;
            }
        }
        Text parameter(TrimControl(TextView(working_).substr(0, end)));
        working_ =
            end < working_.size() ? Text(TrimControl(TextView(working_).substr(end + 1))) : Text();
        return parameter;
    }

    void Load(const Text& line) {
        const TextView rest = WithoutMarks(line);
        working_ = rest == U"-" ? Text() : Text(rest);
    }

    const std::vector<Text>& lines_;
    Text working_;
    size_t next_ = 0;
    bool onFirstLine_ = true;
};

}  // namespace

bool DescribesDialog(TextView lineIn) {
    const TextView line = TrimControl(lineIn);
    // The sixth character is not checked. In "DIALOG CREATE" the text from index 6 is " CREATE",
    // and the 31 characters leave room for up to 25 blanks before the word.
    if (!StartsWithIgnoringCase(line, U"DIALO") || line.size() <= 6) return false;
    return StartsWithIgnoringCase(TrimControl(line.substr(6, 31)), U"CREATE");
}

std::optional<DialogLines> ReadDialogLines(const std::vector<Text>& script, size_t caretLine) {
    if (caretLine >= script.size() || !DescribesDialog(script[caretLine])) return std::nullopt;
    DialogLines taken;
    taken.firstLine = caretLine;
    taken.lines.emplace_back(TrimControl(script[caretLine]));
    for (size_t index = caretLine + 1; index < script.size(); ++index) {
        // back() needs a line that is not empty: the first has passed DescribesDialog, and empty
        // ones end the loop before they are added. Trimming keeps blanks after the "-" from hiding
        // it.
        if (taken.lines.back().back() != U'-') break;
        const TextView next = TrimControl(script[index]);
        if (next.empty()) break;
        taken.lines.emplace_back(next);
    }
    return taken;
}

DialogModel ParseDialog(const std::vector<Text>& lines) {
    DialogModel model;
    if (lines.empty()) return model;
    for (const Text& line : lines)
        if (line.find_first_of(U"%@") != Text::npos) model.embeddedExpression = true;
    ParameterSplitter split(lines);
    for (Text* header :
         {&model.command, &model.title, &model.top, &model.left, &model.width, &model.height})
        *header = split.NextOnFirstLine();
    while (!split.Exhausted()) {
        // A "-" of its own is a continuation mark, as in the run, not an element.
        const Text parameter = split.Next();
        if (!parameter.empty() && parameter != U"-")
            model.elements.push_back(ParseElement(parameter));
    }
    return model;
}

std::vector<Text> WriteDialog(const DialogModel& model) {
    Text first = model.command;
    for (const Text* header :
         {&model.title, &model.top, &model.left, &model.width, &model.height}) {
        first += U',';
        first += *header;
    }
    std::vector<Text> lines{std::move(first)};
    for (const ElementModel& element : model.elements) {
        lines.back() += U",-";
        lines.push_back(WriteElement(element));
    }
    // The last line must not end with "-": the line after it would be taken as part of
    // the description.
    if (!lines.back().empty() && lines.back().back() == U'-') lines.back() += U',';
    return lines;
}

// The indent is lost again on reading, since both ReadDialogLines and the splitter trim each line.
std::vector<Text> IndentContinuationLines(std::vector<Text> lines) {
    for (size_t i = 1; i < lines.size(); ++i)
        lines[i].insert(0, U"  ");
    return lines;
}

std::vector<Text> WriteDialogScriptLines(const DialogModel& model) {
    return IndentContinuationLines(WriteDialog(model));
}

void ReplaceDialogLines(std::vector<Text>& script, size_t firstLine, size_t oldCount,
                        const std::vector<Text>& newLines) {
    firstLine = std::min(firstLine, script.size());
    oldCount = std::min(oldCount, script.size() - firstLine);
    std::vector<Text> lines = IndentContinuationLines(newLines);
    const auto same = [](const Text& a, const Text& b) { return TrimControl(a) == TrimControl(b); };
    const auto old = script.begin() + std::ptrdiff_t(firstLine);
    size_t prefix = 0;
    while (prefix < oldCount && prefix < lines.size() &&
           same(old[std::ptrdiff_t(prefix)], lines[prefix])) {
        lines[prefix] = old[std::ptrdiff_t(prefix)];
        ++prefix;
    }
    for (size_t suffix = 1; suffix + prefix <= std::min(oldCount, lines.size()); ++suffix) {
        const Text& was = old[std::ptrdiff_t(oldCount - suffix)];
        Text& now = lines[lines.size() - suffix];
        if (!same(was, now)) break;
        now = was;
    }
    script.erase(old, old + std::ptrdiff_t(oldCount));
    script.insert(script.begin() + std::ptrdiff_t(firstLine), lines.begin(), lines.end());
}
