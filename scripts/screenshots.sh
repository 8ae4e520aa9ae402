#!/usr/bin/env bash
# Builds Tarnova and renders the gallery of every views module with fixture
# data, light and dark, at text scales 1.0 and 1.2, to PNG files under
# build/screenshots/<module>/. Headless. A module's gallery is added with
# tarnova_add_view_gallery in its test folder; its <module>_screenshots
# program is found here by name.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh
export QT_QPA_PLATFORM=offscreen
export QT_QUICK_BACKEND=software
status=0
while IFS= read -r renderer; do
  name=$(basename "$renderer" _screenshots)
  rm -rf "build/screenshots/$name"
  "$renderer" --output "build/screenshots/$name" || status=1
done < <(find build/tests -type f -name '*_screenshots' -perm -u+x | sort)
exit $status
