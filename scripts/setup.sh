#!/usr/bin/env bash
# Installs what a fresh Debian machine lacks: system packages (as root, or through sudo) and the page's npm packages.
# Idempotent: does nothing that is already done.
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(
  build-essential cmake pkg-config
  libwebkit2gtk-4.1-dev nlohmann-json3-dev libqpdf-dev libbrotli-dev libgtest-dev
  xvfb xauth dbus dbus-daemon webkit2gtk-driver xdotool imagemagick libxdamage-dev libxtst-dev
  ibus ibus-gtk3 ibus-mozc
  poppler-utils qpdf chromium
  libreoffice-writer-nogui zip unzip
  fonts-noto-cjk fonts-ipaexfont-mincho
  libsoup-3.0-dev libsodium-dev minisign desktop-file-utils shared-mime-info xdg-utils libglib2.0-bin openssl
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# node may come from outside Debian's packages; only ask for Debian's when there is none.
command -v node >/dev/null && command -v npm >/dev/null || missing+=(nodejs npm)
if ((${#missing[@]})); then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# npm ci only when the lock file changed since the last install.
stamp=node_modules/.qrl-lock.sha256
want=$(sha256sum package-lock.json | cut -d' ' -f1)
if [ ! -f "$stamp" ] || [ "$(cat "$stamp")" != "$want" ]; then
  npm ci --no-audit --no-fund
  echo "$want" >"$stamp"
fi
