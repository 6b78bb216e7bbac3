#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the demo need.
# Safe to run again: on a machine that has them all it does nothing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git lld
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev libsqlite3-dev sqlite3 zlib1g-dev libzip-dev zip unzip
  trans-de-en
  qt6-qpa-plugins qt6-translations-l10n fonts-liberation
  libcurl4-openssl-dev libssl-dev libx11-dev libxtst-dev libcpp-httplib-dev
  xvfb xdotool xclip xdg-utils desktop-file-utils
  dict-freedict-eng-fra dict-freedict-deu-fra
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
