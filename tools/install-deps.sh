#!/bin/sh
# Installs the Debian packages named on the command line that are missing,
# with apt-get as root, else through sudo: only what they depend on, not what
# they recommend (a mail server, printing and desktop services would come
# along). One line says what is installed; apt's own output goes to a log,
# shown only when the install fails.
set -eu
missing=""
for p in "$@"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi
echo "Installing with apt-get:$missing"
log=$(mktemp "${TMPDIR:-/tmp}/retroray-apt.XXXXXX")
trap 'rm -f "$log"' EXIT
# sudo drops the environment, so the front end is set inside it; with apt's
# output in the log, a question from a package could never be answered.
apt_get() { $SUDO env DEBIAN_FRONTEND=noninteractive apt-get "$@" </dev/null >>"$log" 2>&1; }
if ! { apt_get update -q && apt_get install -y -q --no-install-recommends $missing; }; then
  cat "$log" >&2
  echo "apt-get could not install:$missing" >&2
  exit 1
fi
