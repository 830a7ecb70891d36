// SPDX-License-Identifier: MIT
// The reference pages of docs/ as the language server shows them: each command's,
// function's and element type's title, first paragraph and syntax line.
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include "base/text.h"

struct ReferencePage {
    QString title;    // "GOTO", "@LEN"
    QString summary;  // the first paragraph
    QString syntax;   // the first line of the Syntax section's block
};

class ReferencePages {
  public:
    // Reads folder/commands, folder/functions and folder/elements; a page that is
    // missing is simply not shown.
    static ReferencePages Load(const QString& folder);

    // By upper-cased keyword (a leading part selects nothing here: callers pass the
    // keyword the tables selected); null when there is no page.
    const ReferencePage* Command(TextView keyword) const;
    const ReferencePage* Function(TextView name) const;
    const ReferencePage* Element(TextView type) const;

  private:
    QMap<QString, ReferencePage> commands_, functions_, elements_;
};

// The reference pages installed with the program (share/grovane/docs beside the running
// executable's folder), else the source tree's.
QString DefaultReferenceFolder();
