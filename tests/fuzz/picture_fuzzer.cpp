// SPDX-License-Identifier: MIT
// libFuzzer target picture: any bytes as an icon file, a bitmap or an executable's icons
// decode to pictures or to nothing, never a fault.
#include <QGuiApplication>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

#include "dialogs/load_picture.h"
#include "dialogs/pe_icons.h"
#include "tests/fuzz/fuzz_sandbox.h"

namespace {

std::unique_ptr<fuzzing::Sandbox> sandbox;
// Never destroyed: Qt's own objects are gone by the time static objects are.
QGuiApplication* application = nullptr;
int applicationArgc = 1;
char applicationName[] = "picture_fuzzer";
char* applicationArgv[] = {applicationName, nullptr};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    sandbox = std::make_unique<fuzzing::Sandbox>();
    application = new QGuiApplication(applicationArgc, applicationArgv);
    return 0;
}

// The first byte chooses how the rest is read: as an .ico file, a .bmp file or an .exe
// file, each through the file loader as BITMAP and TASKICON elements read them.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    static const char* const kNames[] = {"picture.ico", "picture.bmp", "picture.exe"};
    const std::string name = kNames[data[0] % 3];
    if (name == "picture.ico") DecodeIconImages(bytes);
    if (name == "picture.exe") {
        if (const std::optional<std::string> ico = FirstIconOfExecutable(bytes))
            DecodeIconImages(*ico);
    }
    {
        std::ofstream out(sandbox->Root() / name, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
    }
    const std::string path = (sandbox->Root() / name).string();
    LoadPictureFile(path);
    LoadIconFile(path);
    return 0;
}
