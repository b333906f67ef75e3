#!/usr/bin/env bash
# Installs every package the build, the tests and the benchmarks need (Debian packages only).
set -euo pipefail
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends \
    ca-certificates g++ make cmake pkg-config \
    libboost-dev libboost-serialization-dev \
    libgtest-dev libgmock-dev googletest libbenchmark-dev librapidcheck-dev \
    libpugixml-dev rapidjson-dev libcli11-dev libre2-dev jq qt6-base-dev
