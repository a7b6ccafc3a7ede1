#!/usr/bin/env bash
# The receiver's .deb installed into a minimal Debian 12 root, as on a
# fresh server: it leaves its system user, its state folder (0750, the
# user's), its configuration as a conffile (0640, readable by the user's
# group) and a unit that systemd-analyze verify accepts; the unit's own
# command, started there as the unit's user, serves a post of the example
# configuration's game. The root is made by debootstrap from the mirror of
# this machine's apt configuration, bounded in time, and removed also when
# a step fails.
#
#   bash tests/kit/portal_service_test.sh ruvoreviv-portal_<version>_amd64.deb
#
# Exit status 0: passed; 77: skipped, with the reason (not root, no
# debootstrap, no mirror reachable); anything else: failed.
set -euo pipefail

skip() {
  echo "portal service test skipped: $*" >&2
  exit 77
}
fail() {
  echo "portal service test failed: $*" >&2
  exit 1
}

deb=$(realpath "$1")
name=ruvoreviv-portal
[[ $(id -u) == 0 ]] || skip "it needs root (debootstrap, chroot)"
for tool in debootstrap unshare ip curl python3; do
  command -v "$tool" >/dev/null || skip "no $tool"
done

# The first Debian mirror of the apt configuration, deb822 or one-line,
# from the files there are (a fresh Debian 12 root has sources.list alone).
shopt -s nullglob
deb822=(/etc/apt/sources.list.d/*.sources)
one_line=(/etc/apt/sources.list.d/*.list)
[[ ! -f /etc/apt/sources.list ]] || one_line+=(/etc/apt/sources.list)
shopt -u nullglob
mirror=
if [[ ${#deb822[@]} -gt 0 ]]; then
  mirror=$(awk '/^URIs:/ {print $2; exit}' "${deb822[@]}")
fi
if [[ -z $mirror && ${#one_line[@]} -gt 0 ]]; then
  mirror=$(awk '$1 == "deb" && $2 !~ /^\[/ {print $2; exit}' "${one_line[@]}")
fi
[[ -n $mirror ]] || skip "no Debian mirror in the apt configuration"
curl -fsS --max-time 15 -o /dev/null "$mirror/dists/bookworm/Release" ||
  skip "the mirror $mirror cannot be reached"

root=$(mktemp -d /tmp/portal-service-root.XXXXXX)
# A root's root folder, which the service's user must pass through.
chmod 0755 "$root"
server=
cleanup() {
  [[ -z $server ]] || kill "$server" 2>/dev/null || true
  # Whatever debootstrap or a step left mounted in the root, innermost first.
  { findmnt -rn -o TARGET | grep "^$root/" || true; } | sort -r |
    xargs -r -n1 umount -l
  rm -rf --one-file-system "$root" "$root.log"
}
trap cleanup EXIT

echo "== a minimal Debian 12 root from $mirror"
# With the receiver's libraries, and systemd, whose systemd-analyze reads
# the unit as the root's own systemd would.
timeout 300 debootstrap --variant=minbase --include=libsqlite3-0,libpq5,systemd \
  bookworm "$root" "$mirror" >"$root.log" 2>&1 ||
  { tail -20 "$root.log"; fail "debootstrap"; }

echo "== dpkg -i $(basename "$deb")"
cp "$deb" "$root/tmp/$name.deb"
timeout 120 chroot "$root" dpkg -i "/tmp/$name.deb"

in_root() { chroot "$root" "$@"; }
expect() {  # expect WHAT ACTUAL EXPECTED
  [[ $2 == "$3" ]] || fail "$1: '$2', not '$3'"
  echo "ok: $1: $2"
}
expect "the user" "$(in_root getent passwd $name | cut -d: -f6,7)" \
  "/var/lib/$name:/usr/sbin/nologin"
expect "the state folder" "$(in_root stat -c '%a %U %G' /var/lib/$name)" \
  "750 $name $name"
expect "the configuration folder" "$(in_root stat -c '%a %U %G' /etc/$name)" \
  "750 root $name"
expect "the configuration" \
  "$(in_root stat -c '%a %U %G' /etc/$name/portal.json)" "640 root $name"
expect "the conffiles" \
  "$(in_root dpkg-query -W -f='${Conffiles}' $name | awk '{print $1}')" \
  "/etc/$name/portal.json"

unit=/usr/lib/systemd/system/$name.service
echo "== systemd-analyze verify $unit"
# It reports a setting it cannot read, and goes on: any word of it fails.
verified=$(timeout 60 chroot "$root" systemd-analyze verify "$unit" 2>&1) ||
  fail "systemd-analyze verify: $verified"
[[ -z $verified ]] || fail "systemd-analyze verify: $verified"

# The unit's own command line and user, as systemd would start them.
exec_start=$(sed -n 's/^ExecStart=//p' "$root$unit")
user=$(sed -n 's/^User=//p' "$root$unit")
expect "the unit's user" "$user" "$name"

echo "== $exec_start, as $user, on a loopback of its own"
body=$(python3 - "$root/etc/$name/portal.json" <<'PY'
import base64, hashlib, json, sys, urllib.parse
game = json.load(open(sys.argv[1]))["games"][0]
document = ('<?xml version="1.0"?><Data><App><UID>00112233445566778899AABBCCDDEEFF'
            '</UID><GAMEVER>1.0</GAMEVER></App><Score><Name>Anna</Name><Points>1000'
            '</Points><Level>0</Level><PTime type="text">60000</PTime><MKNum type="text">'
            '40</MKNum><KKNum type="text">10</KKNum><MLen type="text">5000</MLen></Score>'
            '</Data>\r\n')
encoded = base64.b64encode(document.encode()).decode()
signed = hashlib.md5((game["signingString"] + encoded).encode()).hexdigest().upper() + encoded
print(game["name"], game["postPath"], "Data1=" + urllib.parse.quote(signed, safe=""))
PY
)
read -r game post_path form <<<"$body"
listen=$(python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["listen"])' \
  "$root/etc/$name/portal.json")
export root user exec_start game post_path form listen
timeout 60 unshare --net bash -euo pipefail -c '
  ip link set lo up
  (umask 0077; exec chroot --userspec="$user:$user" "$root" $exec_start) \
    2>"$root/tmp/serve.log" &
  server=$!
  for _ in $(seq 100); do
    grep -q "listening on" "$root/tmp/serve.log" && break
    sleep 0.1
  done
  answer=$(curl -fsS --max-time 10 -H "Content-Type: application/x-www-form-urlencoded" \
    --data-binary "$form" \
    "http://$listen$post_path?kvp=test&referer2=ruvoreviv&event1=vovora_$game&event2=post") ||
    { cat "$root/tmp/serve.log"; exit 1; }
  grep -q "1 new" <<<"$answer" || { echo "$answer"; exit 1; }
  curl -fsS --max-time 10 "http://$listen/api/v1/games/$game/levels/0/scores" |
    grep -q "\"Anna\"" || exit 1
  kill -TERM $server
  wait $server
' || { cat "$root/tmp/serve.log" 2>/dev/null; fail "the unit's command did not serve the post"; }
expect "the database" \
  "$(in_root stat -c '%a %U' /var/lib/$name/$name.db)" "600 $name"
echo "portal service test passed"
