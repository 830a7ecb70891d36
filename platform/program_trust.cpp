// SPDX-License-Identifier: MIT
// Where a program may be taken from: owners, write bits and sticky folders.
#include "platform/program_trust.h"

#include "platform/config_folder.h"
#include "platform/install_layout.h"
#include "platform/process.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

// Judges whether a program may be run by who owns it and its folder and who may write to them, and
// searches folders under that rule. A verdict is a string: empty accepts, any other text is the
// reason for refusal. ProgramDistrust combines the folder and file checks. FindTrustedProgram
// returns the first accepted candidate and keeps refused ones with their reasons, from which
// Places makes text for a message. SearchRuntime supplies the folders in order of preference.
bool TrustedOwner(uid_t owner) {
    return owner == 0 || owner == geteuid();
}

// The group is the owner's own: the owner's primary group, named as the owner, with no
// members listed besides.
bool PrivateGroupOf(uid_t owner, gid_t gid) {
    const passwd* user = getpwuid(owner);
    if (user == nullptr || user->pw_gid != gid) return false;
    // Copied, because later lookups may overwrite the storage getpwuid returns.
    const std::string userName = user->pw_name;
    const struct group* entry = getgrgid(gid);
    if (entry == nullptr || userName != entry->gr_name) return false;
    for (char** member = entry->gr_mem; member != nullptr && *member != nullptr; ++member)
        if (userName != *member) return false;
    return true;
}

// Mode 0775 passes when the group is the owner's private one; 0777 does not, whatever the group.
bool OthersMayWrite(const struct stat& st) {
    if (st.st_mode & S_IWOTH) return true;
    return (st.st_mode & S_IWGRP) && !PrivateGroupOf(st.st_uid, st.st_gid);
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    // For "/x" the part before the slash is empty, so the root is named outright.
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string FolderDistrust(const std::string& folder) {
    struct stat st;
    if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return "its folder cannot be read";
    if (!TrustedOwner(st.st_uid)) return "its folder belongs to another user";
    // A folder such as /tmp belongs to root and passes the owner test, so it is refused here,
    // whatever its write bits.
    if (st.st_mode & S_ISVTX) return "its folder is sticky";
    if (OthersMayWrite(st)) return "others may write into its folder";
    return {};
}

std::string FileDistrust(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || access(path.c_str(), X_OK) != 0)
        return "not an executable file";
    if (!TrustedOwner(st.st_uid)) return "it belongs to another user";
    if (OthersMayWrite(st)) return "others may change it";
    return {};
}

// Trailing slashes go, except from the root, so /usr/bin/ and /usr/bin count as one. A folder
// already listed is not added again.
void AppendFolder(std::vector<std::string>& folders, std::string folder) {
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    for (const std::string& known : folders)
        if (known == folder) return;
    folders.push_back(std::move(folder));
}

}  // namespace

std::string ProgramDistrust(const std::string& path) {
    if (path.empty() || path.front() != '/') return "not an absolute path";
    std::string why = FolderDistrust(FolderOf(path));
    if (!why.empty()) return why;
    char resolved[PATH_MAX];
    if (realpath(path.c_str(), resolved) == nullptr) return "not an executable file";
    why = FileDistrust(resolved);
    // Whoever may write where the real file lies could replace it. For /a/run linking to /b/run,
    // the checks cover /a, then the file /b/run, then /b.
    if (why.empty() && path != resolved) why = FolderDistrust(FolderOf(resolved));
    return why;
}

std::string ProgramSearch::Places() const {
    std::string text;
    for (size_t i = 0; i < folders.size(); ++i) {
        // Three folders and one refusal read "/a, /b or /c; refused: /b/x (its folder is sticky)".
        if (i > 0) text += i + 1 == folders.size() ? " or " : ", ";
        text += folders[i];
    }
    for (size_t i = 0; i < refused.size(); ++i)
        text += (i == 0 ? "; refused: " : ", ") + refused[i];
    return text;
}

ProgramSearch FindTrustedProgram(const std::string& name, const std::vector<std::string>& folders) {
    ProgramSearch search;
    for (const std::string& folder : folders) {
        // An empty or relative entry would make the result depend on the current directory.
        if (folder.empty() || folder.front() != '/') continue;
        const size_t before = search.folders.size();
        AppendFolder(search.folders, folder);
        // An unchanged count means the folder was already searched.
        if (search.folders.size() == before) continue;
        const std::string candidate =
            search.folders.back() + (search.folders.back() == "/" ? "" : "/") + name;
        struct stat st;
        // lstat also sees a link that leads nowhere, so it is reported as refused instead of being
        // passed over silently.
        if (lstat(candidate.c_str(), &st) != 0) continue;
        const std::string why = ProgramDistrust(candidate);
        if (why.empty()) {
            search.found = candidate;
            return search;
        }
        // A refusal does not end the search; a later folder may still hold an accepted program.
        search.refused.push_back(candidate + " (" + why + ")");
    }
    return search;
}

ProgramSearch SearchRuntime(bool sixteenBit) {
    // The first hit wins, so the running executable's own folder comes before PATH. It may be
    // empty when unknown; the search skips it then.
    std::vector<std::string> folders = {OwnExecutableFolder(), EnvironmentFolder(),
                                        UserConfigFolder(), kSystemProgramFolder};
    for (std::string& folder : PathFolders())
        folders.push_back(std::move(folder));
    for (std::string& folder : InstalledProgramFolders())
        folders.push_back(std::move(folder));
    return FindTrustedProgram(sixteenBit ? "gvrun16" : "gvrun", folders);
}

std::vector<std::string> InstalledProgramFolders() {
    std::vector<std::string> folders = {"/usr/local/bin"};
    const char* home = std::getenv("HOME");
    std::string homeFolder = home != nullptr ? home : "";
    // Without an absolute HOME the user database decides; if that gives no absolute folder either,
    // only /usr/local/bin remains.
    if (homeFolder.empty() || homeFolder.front() != '/') {
        const passwd* user = getpwuid(geteuid());
        if (user != nullptr && user->pw_dir != nullptr) homeFolder = user->pw_dir;
    }
    if (!homeFolder.empty() && homeFolder.front() == '/')
        folders.push_back(homeFolder + "/.local/bin");
    return folders;
}

}  // namespace platform
