#!/usr/bin/env bash
# Installs the Debian packages the project builds and tests with. Idempotent: skips what is present.
set -euo pipefail

PACKAGES=(
    cmake g++ make pkg-config
    qtbase5-dev qttools5-dev qttools5-dev-tools libqt5svg5-dev qtmultimedia5-dev
    libqt5x11extras5-dev
    libqxmpp-dev libssl-dev libcpp-httplib-dev
    libx11-dev libxi-dev libxss-dev libxtst-dev libxrandr-dev libpng-dev scrot
    xvfb xauth xdotool x11-utils imagemagick
    dbus python3-dbusmock libevdev-dev
    libwayland-dev libwayland-bin wayland-protocols plasma-wayland-protocols qtwayland5
    sway grim wtype
    workrave strace linux-perf heaptrack iproute2
    prosody
    qt5-image-formats-plugins fonts-dejavu-core fonts-noto-core librsvg2-bin
    openssl qttranslations5-l10n
    dpkg-dev lintian desktop-file-utils appstream
    clang libclang-rt-14-dev
    linux-perf
)

missing=()
for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
# Refresh the package lists when they are missing or stale.
if [ -z "$(ls -A /var/lib/apt/lists 2>/dev/null | grep -v -e lock -e partial)" ] \
    || ! $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"; then
    $SUDO apt-get update -q
    $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
# The packaged prosody service is not wanted running; tests start their own.
if command -v systemctl >/dev/null 2>&1; then $SUDO systemctl disable --now prosody >/dev/null 2>&1 || true; fi
if [ -x /etc/init.d/prosody ]; then $SUDO /etc/init.d/prosody stop >/dev/null 2>&1 || true; fi
exit 0
