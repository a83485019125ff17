#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks for every tool the tests use and installs what is missing, on
# Debian and the systems built on it: with apt-get as root, otherwise
# through sudo. `make test` (and test-sanitize, fuzz, perft-deep) runs it
# first, and so does .ci/run. A machine that has everything only gets
# looked at: nothing is installed and nothing is asked.
#
#     tests/setup-deps.sh           check, then install what is missing
#     tests/setup-deps.sh --check   check only; status 1 when something is missing
#
# Elsewhere it names what is missing and stops.
set -euo pipefail

# One line per tool: what it is | how to tell that it is there | the Debian
# packages that give it (pkg:arch for another architecture, which is then
# added) | what uses it.
REQUIREMENTS=(
  "make and a C++ compiler | has make && has g++ | build-essential | every build"
  "CMake | has cmake | cmake | every build"
  "GoogleTest | has_library libgtest_main | libgtest-dev | the unit tests"
  "Python 3 | has python3 | python3 | the transcript, game, hostile-input and dist/ tests"
  "stockfish | has_stockfish | stockfish | the referee and opponent of the transcript and game tests"
  "polyglot | has_polyglot | polyglot | the test of pondering under xboard's adapter"
  "man and groff | has man && has lexgrog && has groff | man-db groff-base | the checks of the manual page"
  "lintian | has lintian | lintian | the checks of the Debian packages"
  "debootstrap | has debootstrap && [ -f /usr/share/keyrings/debian-archive-keyring.gpg ] | debootstrap debian-archive-keyring | make test-deb-install and make test-fresh, which make clean Debian 12 roots"
  "clang with libFuzzer | has_libfuzzer | clang libclang-rt-dev | make fuzz"
  "g++ for Linux i386 | has_cross i686-linux-gnu-g++ | g++-i686-linux-gnu | dist/pelimora-linux-x86"
  "g++ for Linux on 64-bit ARM | has_cross aarch64-linux-gnu-g++ | g++-aarch64-linux-gnu | dist/pelimora-linux-arm64"
  "qemu for 64-bit ARM programs | has_qemu_aarch64 | qemu-user-static | the profile run of dist/pelimora-linux-arm64 and its checks"
  "mingw-w64 for x86-64 | has x86_64-w64-mingw32-g++ | g++-mingw-w64-x86-64-win32 | dist/pelimora-win64.exe and the relay that runs it under wine"
  "mingw-w64 for x86 | has i686-w64-mingw32-g++ | g++-mingw-w64-i686-win32 | dist/pelimora-win32.exe"
  "wine for 64-bit programs | has_wine64 | wine wine64 | the checks of dist/pelimora-win64.exe"
  "wine for 32-bit programs | has_wine32 | wine32:i386 | the checks of dist/pelimora-win32.exe"
  "file | has file | file | the checks of dist/"
  "objdump | has objdump | binutils | the checks of dist/"
  "clang for WebAssembly with WASI's C library | has_wasm_clang | clang lld wasi-libc libclang-rt-14-dev-wasm32 | dist/pelimora.wasm"
  "LLVM's archiver for WebAssembly | has_llvm_ar | llvm | dist/pelimora.wasm, whose library only llvm-ar indexes for wasm-ld"
  "Node.js 18 or later | has_node | nodejs | the host of dist/pelimora.wasm and its checks"
  "npm | has npm | npm | make web (the page's packages)"
  "Chromium | has chromium | chromium | the page's tests in a browser"
  "pgn-extract | has_pgn_extract | pgn-extract | the page's review test, which has it read the PGN back"
)

has() { command -v "$1" >/dev/null 2>&1; }

# The compiler prints a full path only for a file it finds.
found_by() { case $("$@" 2>/dev/null) in /*) return 0 ;; *) return 1 ;; esac; }

has_library() {
    found_by c++ -print-file-name="$1.a" || found_by c++ -print-file-name="$1.so"
}

# The tests look in /usr/games (Debian's place, off root's PATH) and on PATH.
has_stockfish() { [ -x /usr/games/stockfish ] || has stockfish; }
has_polyglot() { [ -x /usr/games/polyglot ] || has polyglot; }
has_pgn_extract() { [ -x /usr/games/pgn-extract ] || has pgn-extract; }

has_libfuzzer() {
    has clang++ && compgen -G "$(clang++ -print-runtime-dir 2>/dev/null)/libclang_rt.fuzzer*.a" \
        >/dev/null
}

# A cross compiler for the static Linux programs, with the static C++ and
# C libraries of its target.
has_cross() {
    has "$1" && found_by "$1" -print-file-name=libstdc++.a && found_by "$1" -print-file-name=libc.a
}

# qemu-user-static's emulator, or qemu-user's.
has_qemu_aarch64() { has qemu-aarch64-static || has qemu-aarch64; }

# Debian keeps wine's two loaders in /usr/lib/wine, from the packages wine64
# and wine32:i386; elsewhere the commands wine64 and wine32, or wine alone.
has_wine64() { has wine && { [ -x /usr/lib/wine/wine64 ] || has wine64; }; }
has_wine32() { has wine && { [ -x /usr/lib/wine/wine ] || has wine32 || [ ! -d /usr/lib/wine ]; }; }

# The compiler, its linker, and the C library and runtime of wasm32-wasi.
has_wasm_clang() {
    has clang++ && has wasm-ld && found_by clang++ --target=wasm32-wasi -print-file-name=libc.a &&
        [ -f "$(clang++ --target=wasm32-wasi -print-libgcc-file-name 2>/dev/null)" ]
}

# llvm-ar and llvm-ranlib, or the same with LLVM's version after them.
has_llvm_ar() { { has llvm-ar || has llvm-ar-14; } && { has llvm-ranlib || has llvm-ranlib-14; }; }

has_node() { has node && [ "$(node -p 'parseInt(process.versions.node)' 2>/dev/null)" -ge 18 ] 2>/dev/null; }

trim() { local s=$1; s=${s#"${s%%[![:space:]]*}"}; printf '%s' "${s%"${s##*[![:space:]]}"}"; }

# Fills missing (one "what (why): packages" line each) and packages.
check() {
    missing=()
    packages=()
    local line what test pkgs why words
    for line in "${REQUIREMENTS[@]}"; do
        IFS='|' read -r what test pkgs why <<<"$line"
        if ! eval "$test"; then
            missing+=("$(trim "$what") (for $(trim "$why")): $(trim "$pkgs")")
            read -r -a words <<<"$pkgs"
            packages+=("${words[@]}")
        fi
    done
}

check
if [ ${#missing[@]} -eq 0 ]; then
    echo "Everything the tests use is installed."
    exit 0
fi

echo "The tests need these tools, which are not installed (Debian packages after the colon):"
printf '  %s\n' "${missing[@]}"
[ "${1:-}" = --check ] && exit 1
if ! has apt-get || ! has dpkg; then
    echo "This system has no apt-get: install them with its own package manager, then run make test again."
    exit 1
fi

# Architectures that the packages name and dpkg does not have yet.
architectures=()
for p in "${packages[@]}"; do
    case $p in *:*)
        arch=${p##*:}
        if [ "$arch" != "$(dpkg --print-architecture)" ] &&
            ! dpkg --print-foreign-architectures | grep -qx "$arch" &&
            [[ " ${architectures[*]} " != *" $arch "* ]]; then
            architectures+=("$arch")
        fi ;;
    esac
done
steps=()
for arch in "${architectures[@]}"; do
    steps+=("dpkg --add-architecture $arch")
done
steps+=("apt-get update" "apt-get install -y --no-install-recommends ${packages[*]}")
by_hand=$(printf ' && %s' "${steps[@]}")
by_hand=${by_hand# && }

if [ "$(id -u)" -eq 0 ]; then
    sudo=()
elif has sudo && { sudo -n true 2>/dev/null || { : </dev/tty; } 2>/dev/null; }; then
    # Without a password, or with a terminal to ask for it on.
    sudo=(sudo)
else
    echo "Installing them takes root, and sudo cannot be used here. Run this as root, then make test again:"
    echo "    $by_hand"
    exit 1
fi

echo "Installing them with apt-get${sudo:+ through sudo}${architectures[*]:+ (after adding the ${architectures[*]} architecture)}:"
# Debian's cross compilers cannot be installed beside gcc-multilib, which
# the builds do not use: apt-get takes it away.
if [[ " ${packages[*]} " == *-linux-gnu" "* ]] && dpkg -s gcc-multilib >/dev/null 2>&1; then
    echo "(apt-get removes g++-multilib and gcc-multilib, which conflict with the cross compilers)"
fi
for step in "${steps[@]}"; do
    echo "+ ${sudo[*]}${sudo:+ }$step"
    # A fresh system may be installing its updates: apt-get waits for them.
    step=${step/#apt-get/apt-get -o DPkg::Lock::Timeout=600}
    # shellcheck disable=SC2086  # each step is a command line of words
    if ! "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive $step </dev/null; then
        echo "Installing failed. To install them by hand, run this as root, then make test again:"
        echo "    $by_hand"
        exit 1
    fi
done

check
if [ ${#missing[@]} -gt 0 ]; then
    echo "These are still missing after the installation:"
    printf '  %s\n' "${missing[@]}"
    exit 1
fi
echo "Everything the tests use is installed."
