#!/usr/bin/env bash
# Redraws the onboarding's pictures and videos into app/resources. Needs the built tool
# (build/tools/onboarding-media/zq-onboarding-media) and Debian's ffmpeg (scripts/setup installs it).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
tool=${1:-$root/build/tools/onboarding-media/zq-onboarding-media}
out=$root/app/resources
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

QT_QPA_PLATFORM=offscreen "$tool" "$out/images" "$work"
mkdir -p "$out/videos"
for video in onboarding-visual-demo onboarding-visual-access; do
  # Flat drawings compress well: a high constant quality factor keeps each file small.
  ffmpeg -loglevel error -y -framerate 20 -i "$work/$video/frame-%03d.png" -an -c:v libx264 -preset veryslow \
    -crf 30 -pix_fmt yuv420p -movflags +faststart "$out/videos/$video.mp4"
done
ls -l "$out/videos"
