// Finding the shipped help collections and registering collections by absolute path.
#include "help/help_collection.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHelpEngine>

#include "platform/install_layout.h"

namespace help_collection {

// Finds the help collections shipped with the programs, names the engine's own file and registers
// collections in an engine. Folders are tried in the order they are listed, and the first one
// holding the file wins, so the environment variable takes precedence but a missing file there
// falls through to the next folder.
QString ShippedCollection(const QString& fileName) {
    QStringList folders;
    const QString fromEnvironment = qEnvironmentVariable("GROVANE_HELP_DIR");
    if (!fromEnvironment.isEmpty()) folders << fromEnvironment;
    const QString programFolder = QCoreApplication::applicationDirPath();
    folders << programFolder + QStringLiteral("/../help");
    const std::string installed = platform::SharedDataFolder();
    // No separator is added, so the folder has to end in a slash already.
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
    if (cache.isEmpty() || QDir::isRelativePath(cache))
        cache = QDir::homePath() + QStringLiteral("/.cache");
    QString program = QCoreApplication::applicationName();
    if (program.isEmpty()) program = QStringLiteral("grovane");
    return cache + QStringLiteral("/grovane/help/") + program + QStringLiteral(".qhc");
}

QString Register(QHelpEngine& engine, const QString& qchPath) {
    const QString path = QDir::cleanPath(QFileInfo(qchPath).absoluteFilePath());
    const QString name = QHelpEngineCore::namespaceName(path);
    if (name.isEmpty()) return {};
    if (engine.registeredDocumentations().contains(name)) {
        // Compared as files rather than as strings, so the same file under another spelling is not
        // registered again.
        if (QFileInfo(engine.documentationFileName(name)) == QFileInfo(path)) return name;
        // The engine refuses a namespace it already has, so the old registration has to go first.
        engine.unregisterDocumentation(name);
    }
    return engine.registerDocumentation(path) ? name : QString();
}

}  // namespace help_collection
