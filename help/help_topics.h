// SPDX-License-Identifier: MIT
// The topic identifiers of the help collection that the programs open by name.
#pragma once

#include <QString>
#include <QStringList>

// Fixed topics of grovane.qch. Every identifier here opens a page (a test checks that).
namespace help_topic {
inline const QString kCommandReference = QStringLiteral("cmdref");
inline const QString kFunctionReference = QStringLiteral("funcref");
inline const QString kErrorMessages = QStringLiteral("Error_Messages");
inline const QString kPreferences = QStringLiteral("preferences");
inline const QString kCreateExe = QStringLiteral("makeexe");
inline const QString kIconEditor = QStringLiteral("iconedit");
inline const QString kAddElement = QStringLiteral("addelement");
inline const QString kDialogEditor = QStringLiteral("Dialog_Editor");
inline const QString kDialogEditorDialog = QStringLiteral("de_dialog");
inline const QString kHowToUseHelp = QStringLiteral("helponhelp");
inline const QString kContents = QStringLiteral("contents");

// Prefixes followed by an upper-case word: a command ("key_INFO"), a function without its
// "@" ("fn_SUBSTR") and a dialog element type ("de_BUTTON").
inline const QString kCommandPrefix = QStringLiteral("key_");
inline const QString kFunctionPrefix = QStringLiteral("fn_");
inline const QString kElementPrefix = QStringLiteral("de_");

// Every fixed topic, for whoever needs to check them all.
inline QStringList FixedTopics() {
    return {kCommandReference,   kFunctionReference, kErrorMessages, kPreferences,
            kCreateExe,          kIconEditor,        kAddElement,    kDialogEditor,
            kDialogEditorDialog, kHowToUseHelp,      kContents};
}
}  // namespace help_topic
