#!/usr/bin/env bash
# A throw-away PostgreSQL server for the portal's tests: a cluster of
# Debian's postgresql package in a temporary folder, made and run by an
# unprivileged user (nobody, when this runs as root), listening on a
# loopback port only, with a password that only the password file in
# STATE holds.
#
#   postgresql_cluster.sh init STATE PORT   makes a new cluster and starts it;
#                                           STATE/uri is its connection URI
#   postgresql_cluster.sh stop STATE        stops the server at once, as if
#                                           it died; the data stays
#   postgresql_cluster.sh start STATE       starts it again
#   postgresql_cluster.sh destroy STATE     stops it and removes the cluster
#   postgresql_cluster.sh run COMMAND...    runs the command with a new
#                                           cluster on a free port, its URI
#                                           in RUVOREVIV_TEST_POSTGRESQL,
#                                           and removes the cluster after
#                                           (without one where no server
#                                           is installed)
#
# STATE is a folder of the caller's; the cluster itself lives in a folder
# of the server's user, named in STATE/cluster.
set -euo pipefail

command=${1:?usage: postgresql_cluster.sh init|stop|start|destroy STATE [PORT] | run COMMAND...}
bin=${RUVOREVIV_POSTGRESQL_BIN:-$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null |
  sort -V | tail -n 1)}
if [[ $command == run && ! -x $bin/initdb ]]; then
  echo "postgresql_cluster.sh: no PostgreSQL server here (install postgresql); running without one" >&2
  shift
  exec "$@"
fi
if [[ $command == run ]]; then
  shift
  state=$(mktemp -d -t ruvoreviv-postgresql-state-XXXXXX)
  trap 'bash "$0" destroy "$state"; rm -rf "$state"' EXIT
  port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  bash "$0" init "$state" "$port"
  RUVOREVIV_TEST_POSTGRESQL=$(cat "$state/uri") "$@"
  exit
fi
state=${2:?the state folder}
if [[ ! -x $bin/initdb ]]; then
  echo "postgresql_cluster.sh: no PostgreSQL server here (install postgresql)" >&2
  exit 1
fi

# initdb and the server refuse to run as root.
as_owner() {
  if [[ $(id -u) -eq 0 ]]; then
    runuser -u nobody -- "$@"
  else
    "$@"
  fi
}

cluster() { cat "$state/cluster" 2>/dev/null || true; }

server() {
  local dir
  dir=$(cluster)
  (cd "$dir" && as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" \
    -w -t 60 "$@" >/dev/null) || {
    echo "postgresql_cluster.sh: pg_ctl $* failed; the server's log:" >&2
    tail -n 20 "$dir/server.log" >&2 || true
    return 1
  }
}

destroy() {
  local dir
  dir=$(cluster)
  if [[ -n $dir && -d $dir ]]; then
    server stop -m immediate 2>/dev/null || true
    rm -rf "$dir"
  fi
  rm -f "$state/cluster" "$state/uri" "$state/pgpass"
}

case "$command" in
  init)
    port=${3:?the port}
    mkdir -p "$state"
    destroy
    dir=$(mktemp -d -t ruvoreviv-postgresql-XXXXXX)
    echo "$dir" >"$state/cluster"
    password=$(head -c 18 /dev/urandom | base64 | tr -d '/+=')
    (umask 077 && printf '%s\n' "$password" >"$dir/password")
    [[ $(id -u) -ne 0 ]] || chown -R nobody: "$dir"
    (cd "$dir" && as_owner "$bin/initdb" -D "$dir/data" -U ruvoreviv \
      --pwfile="$dir/password" --auth=scram-sha-256 --no-sync -E UTF8 \
      --locale=C >"$dir/initdb.log" 2>&1) || {
      cat "$dir/initdb.log" >&2
      exit 1
    }
    rm -f "$dir/password"
    cat >>"$dir/data/postgresql.conf" <<EOF
listen_addresses = '127.0.0.1'
port = $port
unix_socket_directories = ''
max_connections = 300
EOF
    (umask 077 && printf '127.0.0.1:%s:*:ruvoreviv:%s\n' "$port" "$password" \
      >"$state/pgpass")
    server start
    echo "postgresql://ruvoreviv@127.0.0.1:$port/postgres?passfile=$state/pgpass" \
      >"$state/uri"
    ;;
  stop) server stop -m immediate ;;
  start) server start ;;
  destroy) destroy ;;
  *)
    echo "postgresql_cluster.sh: unknown command $command" >&2
    exit 64
    ;;
esac
