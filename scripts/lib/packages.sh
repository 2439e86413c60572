# Sourced by the run scripts: installs the Debian packages of a list that are
# missing (as root; nothing that is already there). Everything it prints goes
# to standard error, so a script's standard output stays its own.
#
#   install_missing_packages SCRIPT-NAME PACKAGE...

package_installed() {
  dpkg-query -W -f='${Status}\n' "$1" 2>/dev/null | grep -q '^install ok installed$'
}

install_missing_packages() {
  local name="$1"
  shift
  local missing=() pkg
  for pkg in "$@"; do
    package_installed "$pkg" || missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "$name: missing packages: ${missing[*]}; run as root, or install them first" >&2
    exit 1
  fi
  echo "== installing: ${missing[*]}" >&2
  apt-get update -q >&2
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}" >&2
}
