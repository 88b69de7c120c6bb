#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing need, but only those
# that are missing, so that a warm machine starts at once.
# Usage: scripts/install-deps.sh [build|test]   (default: test, which includes build)
set -euo pipefail

build_packages=(
  cmake ninja-build pkg-config g++ clang libclang-rt-14-dev
  qt6-base-dev qt6-declarative-dev qt6-declarative-dev-tools qt6-qpa-plugins qt6-svg-dev qt6-translations-l10n
  qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-layouts qml6-module-qtquick-dialogs
  qml6-module-qtquick-window qml6-module-qtquick-templates qml6-module-qtquick-shapes
  qml6-module-qtqml qml6-module-qtqml-models qml6-module-qtqml-workerscript qml6-module-qtcore
  qml6-module-qt-labs-platform qml6-module-qt-labs-settings qml6-module-qt-labs-folderlistmodel qml6-module-qttest
  qtkeychain-qt6-dev libsecret-1-0 libdbus-1-dev libasio-dev nlohmann-json3-dev libpulse-dev libwebrtc-audio-processing-dev
  libavformat-dev libavcodec-dev libswresample-dev libavutil-dev libespeak-ng-dev espeak-ng-data
  espeak-ng ffmpeg libpocketsphinx-dev libsphinxbase-dev
  libgtest-dev libgmock-dev libbenchmark-dev fonts-material-design-icons-iconfont fonts-noto-color-emoji
  sound-theme-freedesktop valgrind
)
test_packages=(
  pulseaudio pulseaudio-utils sip-tester kamailio baresip-core sox libsox-fmt-mp3 xvfb xauth
  gnome-keyring libsecret-tools libspandsp-dev dbus dbus-x11 imagemagick procps iproute2 util-linux
  pocketsphinx-en-us pocketsphinx-testdata
  xdotool x11-utils xclip openbox desktop-file-utils
)

wanted=("${build_packages[@]}")
[ "${1:-test}" = test ] && wanted+=("${test_packages[@]}")

missing=()
for p in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installiere fehlende Pakete: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
