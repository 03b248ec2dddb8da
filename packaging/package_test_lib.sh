# Sourced by the package tests (deb_test.sh, zip_test.sh); the caller sets
# test_name first.

fail() { echo "$test_name: $*" >&2; exit 1; }

# make_package BUILD WORK EXTENSION: empties WORK, runs cpack of the build
# tree BUILD into WORK/pkg and sets package to the one file it made.
make_package() {
  rm -rf "$2" && mkdir -p "$2" || fail "cannot make $2"
  cpack --config "$1/CPackConfig.cmake" -B "$2/pkg" >"$2/cpack.log" 2>&1 ||
    fail "cpack failed: $(tail -20 "$2/cpack.log")"
  local made=("$2"/pkg/*."$3")
  [ ${#made[@]} -eq 1 ] && [ -f "${made[0]}" ] || fail "cpack made no single .$3: ${made[*]}"
  package="${made[0]}"
  echo "$test_name: $(basename "$package")"
}
