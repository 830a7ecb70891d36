// SPDX-License-Identifier: MIT
// The window icon from the icon image in the program file.
#include "runtime/window_icon.h"

#include <fcntl.h>
#include <unistd.h>

#include <optional>

#include <QApplication>
#include <QPixmap>

#include "exebuilder/default_icon.h"
#include "exebuilder/icon_image.h"
#include "exebuilder/icon_picture.h"
#include "exebuilder/script_trailer.h"
#include "platform/paths.h"
#include "runtime/script_source.h"

namespace {

// The image compiled into this program, as the file holds it now. The volatile view keeps
// the compiler from handing back the initialiser: a builder may have patched these bytes
// in the copy of the file that is running.
IconImage OwnIconImage() {
    const volatile unsigned char* view = gv_default_icon_image;
    IconImage image{};
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = view[i];
    return image;
}

// The image a builder wrote into a launcher's base image.
std::optional<IconImage> LauncherIconImage(const ScriptSource& source) {
    const std::string path = platform::FileSystemPath(source.file);
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::optional<IconImage> image;
    if (std::optional<uint64_t> at =
            FindIconHeader(fd, kStubIconSearchStart, source.baseImageSize)) {
        IconImage bytes{};
        if (ReadExactlyAt(fd, *at, bytes.data(), bytes.size())) image = bytes;
    }
    close(fd);
    return image;
}

}  // namespace

QIcon ProgramWindowIcon(const ScriptSource& source) {
    std::optional<IconImage> image;
    if (source.packaged && !source.ownFile) image = LauncherIconImage(source);
    if (!image) image = OwnIconImage();
    return QIcon(QPixmap::fromImage(IconImagePicture(image->data())));
}

void ApplyProgramWindowIcon(const ScriptSource& source) {
    QApplication::setWindowIcon(ProgramWindowIcon(source));
}
