# Sourced by the benchmark scripts: nginx serving a folder over HTTPS on a free loopback port.
# start_static_nginx WORK ROOT CERT KEY: starts it (pid file WORK/nginx.pid) and prints the port.
start_static_nginx() {
  local work=$1 root=$2 cert=$3 key=$4 port
  mkdir -p "$work/nginx"
  chmod 755 "$work" "$root"
  port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
  cat >"$work/nginx.conf" <<CONF
worker_processes 2;
pid $work/nginx.pid;
error_log $work/nginx/error.log;
events { worker_connections 1024; }
http {
  access_log off;
  client_body_temp_path $work/nginx; proxy_temp_path $work/nginx; fastcgi_temp_path $work/nginx;
  uwsgi_temp_path $work/nginx; scgi_temp_path $work/nginx;
  keepalive_requests 100000;
  server {
    listen 127.0.0.1:$port ssl;
    ssl_certificate $cert;
    ssl_certificate_key $key;
    root $root;
    location / { default_type application/octet-stream; }
  }
}
CONF
  nginx -c "$work/nginx.conf" -p "$work/nginx"
  for _ in $(seq 50); do [ -f "$work/nginx.pid" ] && break; sleep 0.1; done
  echo "$port"
}
