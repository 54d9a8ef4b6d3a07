# Sourced by scripts/demo.sh --windows: the Windows sample product and its
# installer (the Windows test programs, which record how Windows started
# them), the Wine prefix whose Downloads folder the updater uses, and the run
# of updater.exe under Wine. Uses demo.sh's $demo, $root and $wine_prefix;
# demo.sh builds the programs used here (updater, test_installer, test_product).

windows_path() { # the path Wine gives a file of this machine
  local path=${1//\//\\}
  echo "Z:$path"
}

# A record's field (see tests/fixtures/windows/RunRecord.h), JSON escapes undone.
record_field() {
  sed -n "s/.*\"$2\":\"\(\([^\"\\\\]\|\\\\.\)*\)\".*/\1/p" "$1" | tail -n 1 |
    sed -e 's/\\\//\//g' -e 's/\\"/"/g' -e 's/\\\\/\\/g'
}

cp build-win64/bin/test_product.exe "$demo/Sample Product/sample-product.exe"
cp build-win64/bin/test_installer.exe "$demo/release/sample-product-setup-2.0.0.exe"
relaunched="$demo/relaunched.json"

# Made on first use; Wine links the user's Downloads to the home folder's, so
# it becomes a folder of its own, emptied for each demo.
HOME="$wine_prefix-home" scripts/windows/wine-run.sh --prefix "$wine_prefix" cmd /c ver >/dev/null
# That Wine session may have no display; the updater's window needs one of its own.
WINEPREFIX="$wine_prefix" wineserver -k 2>/dev/null || true
WINEPREFIX="$wine_prefix" wineserver -w
for downloads in "$wine_prefix"/drive_c/users/*/Downloads; do :; done # the one user's
[ -L "$downloads" ] && rm "$downloads"
rm -rf "$downloads" && mkdir -p "$downloads"

run_windows_updater() {
  local product
  product=$(windows_path "$demo/Sample Product/sample-product.exe")
  echo "Running under Wine: build-win64/bin/updater.exe --product-sku sample-product -- \"\\\"$product\\\"\" --from-updater"
  local status=0
  INSTALLER_RECORD=$(windows_path "$demo/installer.json") INSTALLER_SLEEP=2 \
  INSTALLER_VERSION_FILE=$(windows_path "$demo/Sample Product/VERSION") INSTALLER_VERSION=2.0.0 \
  PRODUCT_RECORD=$(windows_path "$relaunched") PRODUCT_VERSION_FILE=$(windows_path "$demo/Sample Product/VERSION") \
  UPDATER_LOG="file=$(windows_path "$demo/updater.log"),level=info" \
    scripts/windows/wine-run.sh --prefix "$wine_prefix" build-win64/bin/updater.exe \
      --product-sku sample-product -- "\"$product\"" --from-updater || status=$?
  # The product runs as a new Windows process once the updater has ended.
  for _ in $(seq 100); do
    [ -s "$relaunched" ] && break
    sleep 0.1
  done
  return "$status"
}

report_windows_runs() {
  echo "Wine user's Downloads: $downloads"
  if [ -f "$demo/installer.json" ]; then
    echo "installer command line: $(record_field "$demo/installer.json" commandLine)"
  else
    echo "installer ran:          no"
  fi
  if [ -f "$relaunched" ]; then
    echo "product command line:   $(record_field "$relaunched" commandLine)"
    echo "product saw version:    $(record_field "$relaunched" version)"
  else
    echo "product relaunched:     no"
  fi
}
