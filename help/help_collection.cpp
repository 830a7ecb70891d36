// SPDX-License-Identifier: MIT
// Finding the shipped help collections and registering collections by absolute path.
#include "help/help_collection.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHelpEngine>

#include <unistd.h>

#include "platform/install_layout.h"

namespace help_collection {

// Finds help files on disk and registers them with a Qt help engine. ShippedCollection tries its
// folders in order, the one from the environment first, and returns the first match or an empty
// string. EngineFile names the engine's own file in the user's cache, and CanKeep tells whether
// such a file can be written there; an empty name from the former gives false in the latter.
// Register adds a collection to an engine under the namespace stored in the file.
QString ShippedCollection(const QString& fileName) {
    QStringList folders;
    const QString fromEnvironment = qEnvironmentVariable("GROVANE_HELP_DIR");
    if (!fromEnvironment.isEmpty()) folders << fromEnvironment;
    const QString programFolder = QCoreApplication::applicationDirPath();
    folders << programFolder + QStringLiteral("/../help");
    const std::string installed = platform::SharedDataFolder();
    // Joined without a slash, so a non-empty shared data folder must end in one.
    if (!installed.empty()) folders << QString::fromStdString(installed) + QStringLiteral("help");
    folders << programFolder + QStringLiteral("/help");
    for (const QString& folder : std::as_const(folders)) {
        const QFileInfo candidate(folder + QLatin1Char('/') + fileName);
        if (candidate.isFile()) return QDir::cleanPath(candidate.absoluteFilePath());
    }
    return {};
}

QString EngineFile() {
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    // A relative XDG_CACHE_HOME is ignored like an unset one, since it would depend on the working
    // directory.
    if (cache.isEmpty() || QDir::isRelativePath(cache)) {
        // Without a home there is no cache folder of the user's (Qt would take "/").
        const QString home = qEnvironmentVariable("HOME");
        if (home.isEmpty() || QDir::isRelativePath(home)) return {};
        cache = home + QStringLiteral("/.cache");
    }
    QString program = QCoreApplication::applicationName();
    if (program.isEmpty()) program = QStringLiteral("grovane");
    // Named after the program, so programs with different names do not share one engine file.
    return cache + QStringLiteral("/grovane/help/") + program + QStringLiteral(".qhc");
}

// Not a mere test: it creates the missing folders on the way. A file that does not exist yet is
// fine once its folder is writable.
bool CanKeep(const QString& engineFile) {
    if (engineFile.isEmpty()) return false;
    const QFileInfo file(engineFile);
    const QString folder = file.absolutePath();
    if (!QDir().mkpath(folder)) return false;
    // SQLite writes its journal beside the file: the folder must take new files.
    if (access(QFile::encodeName(folder).constData(), W_OK) != 0) return false;
    return !file.exists() || access(QFile::encodeName(engineFile).constData(), R_OK | W_OK) == 0;
}

QString Register(QHelpEngine& engine, const QString& qchPath) {
    const QString path = QDir::cleanPath(QFileInfo(qchPath).absoluteFilePath());
    const QString name = QHelpEngineCore::namespaceName(path);
    if (name.isEmpty()) return {};
    if (engine.registeredDocumentations().contains(name)) {
        // Compared as files rather than as strings. The same namespace from another path is
        // unregistered first, because an engine holds a namespace only once.
        if (QFileInfo(engine.documentationFileName(name)) == QFileInfo(path)) return name;
        engine.unregisterDocumentation(name);
    }
    return engine.registerDocumentation(path) ? name : QString();
}

}  // namespace help_collection
