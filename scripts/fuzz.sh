#!/bin/sh
# SPDX-License-Identifier: MIT
# Builds one fuzz target into build-fuzz/ and runs it for MINUTES minutes, printing
# libFuzzer's own output: scripts/fuzz.sh TARGET MINUTES [LIBFUZZER OPTION...]
# Targets: run_loop ini pe picture registry trailer ico progman dialog (see tests/fuzz/README.md).
# The seeds are merged into the corpus first (each cut to the target's longest input). Installs
# clang and its fuzzer runtime when they are missing. New inputs that reach new code are
# kept in build-fuzz/corpus/TARGET, crashes in build-fuzz/artifacts/TARGET (run once more
# after a crash for the full report).
set -eu
cd "$(dirname "$0")/.."
if [ $# -lt 2 ]; then
    echo "usage: scripts/fuzz.sh TARGET MINUTES [LIBFUZZER OPTION...]" >&2
    exit 64
fi
target="$1"
minutes="$2"
shift 2
limits=""

case "$target" in
    run_loop) seeds="tests/scripts" limits="-max_len=2048" ;;
    ini) seeds="tests/fixtures/ini" ;;
    pe) seeds="tests/fixtures/verinfo tests/fixtures/fuzz/pe" ;;
    picture) seeds="tests/fixtures/fuzz/picture" ;;
    registry) seeds="tests/fixtures/fuzz/registry" ;;
    trailer) seeds="tests/fixtures/fuzz/trailer" ;;
    ico) seeds="tests/fixtures/icons tests/fixtures/fuzz/ico" ;;
    progman) seeds="tests/fixtures/fuzz/progman" ;;
    dialog) seeds="tests/fixtures/dialogs tests/fixtures/dialog_editor" ;;
    *)
        echo "fuzz.sh: unknown target $target (run_loop ini pe picture registry trailer ico progman dialog)" >&2
        exit 64
        ;;
esac
if [ ! -f "tests/fuzz/${target}_fuzzer.cpp" ]; then
    echo "fuzz.sh: the $target target has no harness yet (tests/fuzz/${target}_fuzzer.cpp)" >&2
    exit 77
fi

# clang with libFuzzer's runtime; asked for only when missing.
runtime_missing() {
    ! clang++ -print-file-name=libclang_rt.fuzzer-x86_64.a 2>/dev/null | grep -q / ||
        [ ! -f "$(clang++ -print-file-name=libclang_rt.fuzzer-x86_64.a)" ]
}
if ! command -v clang++ >/dev/null 2>&1 || runtime_missing; then
    if [ "$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi
    $SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
        clang libclang-rt-14-dev
fi

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DGROVANE_FUZZ=ON >/dev/null
ninja -C build-fuzz "${target}_fuzzer"

# Absolute paths: the targets that run scripts work in a folder of their own.
corpus="$PWD/build-fuzz/corpus/$target"
artifacts="$PWD/build-fuzz/artifacts/$target"
mkdir -p "$corpus" "$artifacts"
# The seeds: every file of the seed folders (scripts by their .gvc files).
seedfolder="$PWD/build-fuzz/seeds/$target"
rm -rf "$seedfolder"
mkdir -p "$seedfolder"
for folder in $seeds; do
    [ -d "$folder" ] || continue
    pattern='*'
    [ "$target" = run_loop ] && pattern='*.gvc'
    find "$folder" -type f -name "$pattern" ! -name '*.md' ! -name '*.sh' | while read -r file; do
        cp "$file" "$seedfolder/$(echo "$file" | tr / _)"
    done
done

# The targets' temporary folders go to memory where there is some: their writes are
# flushed to disk, which would cost more than the inputs themselves.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
    export TMPDIR=/dev/shm
fi

dictionary=""
[ -f "tests/fuzz/$target.dict" ] && dictionary="-dict=$PWD/tests/fuzz/$target.dict"
fuzzer="$PWD/build-fuzz/tests/${target}_fuzzer"
# The seeds join the corpus where they reach code the corpus does not, cut to the
# target's longest input (a whole test script is mostly more of the same).
# shellcheck disable=SC2086
"$fuzzer" -merge=1 $limits -artifact_prefix="$artifacts/" $dictionary "$corpus" "$seedfolder" \
    >"$PWD/build-fuzz/merge-$target.log" 2>&1 ||
    echo "fuzz.sh: merging the seeds failed, see build-fuzz/merge-$target.log" >&2
# While fuzzing, AddressSanitizer records no stack for each allocation and release: that
# is a tenth of every run, and a report needs the stacks only once. So when the fuzzer
# stops on a fault, the crash or leak inputs it saved are run once more with the stacks
# recorded, and that report follows. (Options given in ASAN_OPTIONS come after ours.)
marker="$PWD/build-fuzz/.fuzz-started-$target"
touch "$marker"
status=0
# shellcheck disable=SC2086
ASAN_OPTIONS="malloc_context_size=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}" \
    "$fuzzer" -max_total_time="$((minutes * 60))" -print_final_stats=1 \
    -artifact_prefix="$artifacts/" $limits $dictionary "$@" "$corpus" || status=$?
if [ "$status" -ne 0 ]; then
    find "$artifacts" -type f \( -name 'crash-*' -o -name 'leak-*' \) -newer "$marker" |
        while read -r input; do
            echo "fuzz.sh: $input once more, with the allocation stacks:" >&2
            # shellcheck disable=SC2086
            "$fuzzer" $limits "$input" || true
        done
fi
rm -f "$marker"
exit "$status"
