#!/usr/bin/env bash
# Builds the application (as scripts/run.sh does) and its Debian package build/kavor_<version>_amd64.deb.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cd build
cpack -G DEB
