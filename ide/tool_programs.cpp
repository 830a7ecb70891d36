// SPDX-License-Identifier: MIT
// Finding the environment's tool programs in its folder.
#include "ide/tool_programs.h"

#include <QDir>
#include <QFileInfo>

#include "platform/install_layout.h"
#include "platform/program_trust.h"

QString ToolProgramIn(const QString& folder, const QString& name) {
    const QDir dir(folder);
    for (const QString& candidate : {name, name.toLower(), name + QStringLiteral(".EXE")}) {
        const QString path = dir.filePath(candidate);
        if (QFileInfo(path).isFile() && platform::ProgramDistrust(path.toStdString()).empty())
            return path;
    }
    return {};
}

QString ToolProgramPath(const QString& name) {
    return ToolProgramIn(QString::fromStdString(platform::EnvironmentFolder()), name);
}
