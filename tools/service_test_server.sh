#!/usr/bin/env bash
# A throw-away MariaDB server on loopback for the analytics service tests. Sourced by test.sh:
# service_server_start makes a private data folder, a throw-away CA and server certificate, starts
# mariadbd on 127.0.0.1 at a free port with its socket in that folder, creates an account with a
# random password and writes the settings files (mode 0600) into a private XDG_CONFIG_HOME, named
# by WENDRAKE_SERVICE_TEST_CONFIG; service_server_stop shuts it down and removes the folder.
# Run directly ("tools/service_test_server.sh check") it starts, checks and stops a server.

service_server_stop() {
    local dir="${WENDRAKE_SERVICE_TEST_DIR:-}"
    [[ -n "$dir" && -d "$dir" ]] || return 0
    if [[ -S "$dir/mysqld.sock" ]]; then
        mariadb --no-defaults -S "$dir/mysqld.sock" -u root -e SHUTDOWN >/dev/null 2>&1 || true
    fi
    local pid=""
    [[ -f "$dir/mysqld.pid" ]] && pid="$(cat "$dir/mysqld.pid" 2>/dev/null || true)"
    [[ -z "$pid" ]] && pid="${WENDRAKE_SERVICE_TEST_PID:-}"
    if [[ -n "$pid" ]]; then
        for _ in $(seq 1 100); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        if kill -0 "$pid" 2>/dev/null; then
            kill -TERM "$pid" 2>/dev/null || true
            for _ in $(seq 1 100); do
                kill -0 "$pid" 2>/dev/null || break
                sleep 0.1
            done
            kill -KILL "$pid" 2>/dev/null || true
        fi
    fi
    rm -rf "$dir"
    unset WENDRAKE_SERVICE_TEST_DIR WENDRAKE_SERVICE_TEST_CONFIG WENDRAKE_SERVICE_TEST_PID
}

# A CA and a certificate it signs for 127.0.0.1, in folder $1 with name prefix $2.
service_server_make_ca() {
    local dir="$1" name="$2"
    openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Wendrake test CA $name" \
        -keyout "$dir/$name-ca-key.pem" -out "$dir/$name-ca.pem" >/dev/null 2>&1
    openssl req -newkey rsa:2048 -nodes -subj "/CN=127.0.0.1" \
        -keyout "$dir/$name-key.pem" -out "$dir/$name.csr" >/dev/null 2>&1
    printf 'subjectAltName=IP:127.0.0.1,DNS:localhost\n' >"$dir/$name.ext"
    openssl x509 -req -in "$dir/$name.csr" -CA "$dir/$name-ca.pem" -CAkey "$dir/$name-ca-key.pem" \
        -CAcreateserial -days 2 -extfile "$dir/$name.ext" -out "$dir/$name-cert.pem" >/dev/null 2>&1
}

service_server_start() {
    local dir port password user_opt=() conf
    dir="$(mktemp -d "${TMPDIR:-/tmp}/wendrake-mariadb.XXXXXX")"
    chmod 0755 "$dir"
    export WENDRAKE_SERVICE_TEST_DIR="$dir"
    if ((EUID == 0)); then
        user_opt=(--user=root)
    fi
    service_server_make_ca "$dir" server
    service_server_make_ca "$dir" other # a CA that did not sign the server's certificate
    chmod 0644 "$dir"/*.pem
    # --force: the script's check that the host's name resolves would stop it on a machine without
    # /etc/hosts; this server is reached by address and socket only.
    mariadb-install-db --no-defaults "${user_opt[@]}" --datadir="$dir/data" --auth-root-authentication-method=normal \
        --skip-test-db --skip-name-resolve --force >"$dir/install.log" 2>&1 || {
        cat "$dir/install.log" >&2
        return 1
    }
    port="$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
    mariadbd --no-defaults "${user_opt[@]}" --datadir="$dir/data" --socket="$dir/mysqld.sock" \
        --pid-file="$dir/mysqld.pid" --bind-address=127.0.0.1 --port="$port" --log-error="$dir/error.log" \
        --ssl-ca="$dir/server-ca.pem" --ssl-cert="$dir/server-cert.pem" --ssl-key="$dir/server-key.pem" \
        --innodb-buffer-pool-size=64M --skip-name-resolve --max-connections=200 2>>"$dir/error.log" &
    export WENDRAKE_SERVICE_TEST_PID=$!
    for _ in $(seq 1 300); do
        mariadb --no-defaults -S "$dir/mysqld.sock" -u root -e "SELECT 1" >/dev/null 2>&1 && break
        if ! kill -0 "$WENDRAKE_SERVICE_TEST_PID" 2>/dev/null; then
            cat "$dir/error.log" >&2
            return 1
        fi
        sleep 0.1
    done
    password="$(openssl rand -hex 20)"
    mariadb --no-defaults -S "$dir/mysqld.sock" -u root <<SQL || return 1
CREATE DATABASE wendrake_service CHARACTER SET utf8mb4;
CREATE USER 'wendrake'@'127.0.0.1' IDENTIFIED BY '$password';
GRANT ALL PRIVILEGES ON *.* TO 'wendrake'@'127.0.0.1';
SQL
    conf="$dir/config/Ostra/Wendrake"
    mkdir -p "$conf"
    chmod 0700 "$dir/config"
    (
        umask 077
        for variant in plain tls; do
            local file="$conf/AnalyticsService.ini" tls="auto" ca=""
            if [[ "$variant" == tls ]]; then
                file="$conf/AnalyticsServiceTls.ini" tls="required" ca="$dir/server-ca.pem"
            fi
            printf '[AnalyticsService]\r\nHost=127.0.0.1\r\nPort=%s\r\nUser=wendrake\r\nPassword=%s\r\nDatabase=wendrake_service\r\nWebHost=teskavon.invalid\r\nTls=%s\r\nSslCa=%s\r\n' \
                "$port" "$password" "$tls" "$ca" >"$file"
            chmod 0600 "$file"
        done
    )
    printf '%s\n' "$dir/other-ca.pem" >"$conf/OtherCa.txt"
    export WENDRAKE_SERVICE_TEST_CONFIG="$dir/config"
    echo "Analytics test server on 127.0.0.1:$port (data in $dir)"
}

if [[ "${BASH_SOURCE[0]}" == "$0" ]]; then
    set -euo pipefail
    trap service_server_stop EXIT
    service_server_start
    mariadb --no-defaults -S "$WENDRAKE_SERVICE_TEST_DIR/mysqld.sock" -u root -e "SELECT VERSION()"
    [[ "${1:-}" == check ]] || { echo "usage: $0 check" >&2; exit 2; }
fi
