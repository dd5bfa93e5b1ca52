#!/usr/bin/env bash
# The metrics file read back through a real Prometheus server: Quorin runs
# one cycle with the stand-in utility and "Metrics:" in node_exporter's
# textfile directory; node_exporter publishes the file, Prometheus scrapes
# it, and its HTTP query API must return Quorin's figures. Everything
# listens on 127.0.0.1 on ports found free at run time; both servers are
# ended by their process ids, and every wait is bounded.
#
#   prometheus.sh QUORIN LMUTIL SOURCE_DIR
set -u
mode=linux quorin=$1 lmutil=$2 src=$3
. "$(dirname "$0")/lib.sh"
sandbox_begin prometheus

exporter_pid="" prometheus_pid=""
end_servers() {
  local p
  for p in $exporter_pid $prometheus_pid; do kill "$p" 2>/dev/null && wait "$p" 2>/dev/null; done
  exporter_pid="" prometheus_pid=""
}
trap end_servers EXIT

# A port on 127.0.0.1 that nothing answers on now.
free_port() {
  local i port
  for ((i = 0; i < 50; i++)); do
    port=$((20000 + RANDOM % 40000))
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then echo "$port"; return 0; fi
  done
  return 1
}

# Starts "$@" with --web.listen-address on a free port, a few ports tried in
# case another program takes one in between; sets $started_pid and
# $started_port once the server answers on /-/ready or /metrics.
start_server() {  # start_server LOG PATH_THAT_ANSWERS COMMAND...
  local log=$1 ready=$2 attempt
  shift 2
  for ((attempt = 0; attempt < 5; attempt++)); do
    started_port=$(free_port) || return 1
    "$@" --web.listen-address="127.0.0.1:$started_port" >>"$log" 2>&1 &
    started_pid=$!
    if wait_for "curl -fs -o /dev/null 'http://127.0.0.1:$started_port$ready'" 30; then
      return 0
    fi
    kill "$started_pid" 2>/dev/null && wait "$started_pid" 2>/dev/null
  done
  return 1
}

# The query's result as Prometheus's API returns it (JSON).
query() {
  curl -fs -G "http://127.0.0.1:$prometheus_port/api/v1/query" --data-urlencode "query=$1"
}

case_prometheus_reads_quorins_figures() {
  setup round_trip
  local textfiles="$sandbox/round_trip/textfiles" data="$sandbox/round_trip/data"
  mkdir -p "$textfiles" "$data"
  write_ini 0 "Metrics: $textfiles/quorin.prom"

  check "node_exporter started" start_server "$sandbox/round_trip/node_exporter.log" /metrics \
    prometheus-node-exporter --collector.disable-defaults --collector.textfile \
    --collector.textfile.directory="$textfiles"
  exporter_pid=$started_pid exporter_port=$started_port
  cat > "$sandbox/round_trip/prometheus.yml" <<EOF
global:
  scrape_interval: 1s
scrape_configs:
  - job_name: node
    static_configs:
      - targets: ['127.0.0.1:$exporter_port']
        labels:
          site: demo
EOF
  check "Prometheus started" start_server "$sandbox/round_trip/prometheus.log" /-/ready \
    prometheus --config.file="$sandbox/round_trip/prometheus.yml" --storage.tsdb.path="$data"
  prometheus_pid=$started_pid prometheus_port=$started_port
  [ "$case_ok" = 1 ] || return

  run_quorin
  check "one cycle ended with exit code 0 (was $rc)" test "$rc" = 0
  check "the metrics file is in the textfile directory" test -s "$textfiles/quorin.prom"
  check "node_exporter read it without error" \
    bash -c "curl -fs 'http://127.0.0.1:$exporter_port/metrics' | grep -qx 'node_textfile_scrape_error 0'"
  # The demo report: 3 of AutoCAD 2020's 25 licences in use on LICSRV1.
  local in_use='quorin_feature_in_use{feature="87224ACD_2020_0F"}'
  check "Prometheus returns the feature's licences in use" \
    wait_for "query '$in_use' | grep -q '\"server\":\"LICSRV1\".*\"value\":\\[[0-9.]*,\"3\"\\]'" 60
  check "and that the last report step completed" \
    wait_for "query 'quorin_report_success' | grep -q '\"value\":\\[[0-9.]*,\"1\"\\]'" 30
  check "and that the licence server is up" \
    wait_for "query 'quorin_server_up{server=\"LICSRV1\"}' | grep -q ',\"1\"\\]'" 30
  [ "$case_ok" = 1 ] || { query "$in_use"; echo; } | sed 's/^/    Prometheus: /'
  check_dashboard_queries
  end_servers
}

# The PromQL of the dashboard FILE, one a line: each panel's "expr" and the
# series of each variable's "label_values(SERIES, LABEL)", JSON's escaped
# quotes read back. The file is written one key a line.
dashboard_queries() {
  sed -n -e 's/^ *"expr": "\(.*\)",\{0,1\}$/\1/p' \
         -e 's/^ *"query": "label_values(\(.*\), [a-z]*)",\{0,1\}$/\1/p' "$1" |
    sed 's/\\"/"/g'
}

# Every query of the shipped Grafana dashboard, its variables set to "All"
# (.*), returns data from the Prometheus fed by Quorin's file; the site
# variable's own query finds the site label the scrape adds.
check_dashboard_queries() {
  local expr
  while IFS= read -r expr; do
    expr=${expr//\$site/.*}
    expr=${expr//\$server/.*}
    check "the dashboard's query returns data: $expr" \
      wait_for "query '$expr' | grep -q '\"result\":\\[{'" 30
  done < <(dashboard_queries "$src/monitoring/quorin-dashboard.json")
  check "the site label reaches Prometheus" \
    wait_for "query 'quorin_report_success{site=\"demo\"}' | grep -q '\"result\":\\[{'" 30
}

run_case case_prometheus_reads_quorins_figures
sandbox_end prometheus
