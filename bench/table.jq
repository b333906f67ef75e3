# The rows of bench/run's table, as tab-separated text, from the suite's Google Benchmark JSON
# (the input), the peer's runs ($peer[0], one object per run) and the pandas runs ($pandas[0]).
# Medians are taken where there are several repetitions or runs.
#
# The pairs, each the same work on both sides:
#   cold/read+sync+net_layout  reading the design from its file, the grid and the net layout,
#                              against reading and parsing the flat table, loading it and the
#                              net grouping (Perspective: gen_ms + load_ms + netview_ms; pandas:
#                              load_ms + netgroup_ms)
#   cold/sync+net_layout       the grid from the design in memory plus the net layout, against
#                              loading the parsed table plus the net view (pandas: n/a)
#   cold/sync+instance_layout  the same with the instance layout and view
#   cold/net_layout            grouping only: the net layout of a synchronised grid, against the
#                              net view of a loaded table (pandas: the net grouping)
#   cold/instance_layout       the same for the instance layout and view
#   incr/move/16, incr/move/1  a 16-row and a 1-row update of the net column and the view
#                              following it (pandas has no update: it groups again)
# The sorts are not paired: the peer's sorted view is a new grouping, ours re-sorts buckets.

def median: map(select(. != null)) | sort | if length == 0 then null else .[length / 2 | floor] end;

# Two or three significant digits.
def short: if . >= 100 then (round | tostring)
           elif . >= 10 then ((. * 10 | round) / 10 | tostring)
           else ((. * 100 | round) / 100 | tostring) end;

def time: if . == null or . <= 0 then "n/a"
          elif . >= 1e6 then "\(. / 1e6 | short) s"
          elif . >= 1e3 then "\(. / 1e3 | short) ms"
          else "\(short) us" end;

def ratio: if . == null then "n/a" else "\(short)x" end;

def micros: if .time_unit == "ns" then .real_time / 1e3
            elif .time_unit == "ms" then .real_time * 1e3
            elif .time_unit == "s" then .real_time * 1e6
            else .real_time end;

# The median entry of one benchmark, or its only run.
def pick: (map(select(.aggregate_name == "median")) + map(select(.run_type == "iteration")))[0];

# The peer's median time in microseconds for one of our workloads at n pins, or null.
def peer_us($w; $n):
  [$peer[0][] | select(.N == $n)] as $runs
  | if ($runs | length) == 0 then null
    elif $w == "cold/sync+net_layout" then $runs | map(.load_ms + .netview_ms)
    elif $w == "cold/sync+instance_layout" then
      $runs | map(select(.rows_inst >= 0) | .load_ms + .instview_ms)
    elif $w == "incr/move/16" then $runs | map(.update16_ms)
    elif $w == "incr/move/1" then $runs | map(.update1_ms)
    elif $w == "cold/read+sync+net_layout" then $runs | map(.gen_ms + .load_ms + .netview_ms)
    elif $w == "cold/net_layout" then $runs | map(.netview_ms)
    elif $w == "cold/instance_layout" then $runs | map(select(.rows_inst >= 0) | .instview_ms)
    else null end
  | if . == null then null else median | if . == null then null else . * 1e3 end end;

# The pandas median time in microseconds for one of our workloads at n pins, or null.
def pandas_us($w; $n):
  [$pandas[0][] | select(.N == $n)] as $runs
  | if ($runs | length) == 0 then null
    elif $w == "cold/read+sync+net_layout" then $runs | map(.load_ms + .netgroup_ms)
    elif $w == "cold/net_layout" then $runs | map(.netgroup_ms)
    elif $w == "cold/instance_layout" then $runs | map(.instgroup_ms)
    else null end
  | if . == null then null else median | if . == null then null else . * 1e3 end end;

# The distinct nets of the table the peers grouped at n pins, or "".
def nets($n):
  ([$peer[0][] | select(.N == $n) | .nets] + [$pandas[0][] | select(.N == $n) | .nets])
  | map(select(. != null)) | if length == 0 then "" else .[0] | tostring end;

def memory_row($w; $n; $bpp):
  [$w, ($n | tostring), "", "", "", "", "", "", "", "", "", ($bpp | round | tostring)];

def row($w; $n; $ours; $sort; $intern; $peer_us; $pandas_us):
  [$w, ($n | tostring), ($ours | time), ($intern | time),
   (if $intern == null or $intern <= 0 then null else $ours / $intern end | ratio),
   (if $sort == null or $sort <= 0 then null else $ours / $sort end | ratio),
   ($peer_us | time),
   (if $peer_us == null then null else $ours / $peer_us end | ratio),
   ($pandas_us | time),
   (if $pandas_us == null then null else $ours / $pandas_us end | ratio),
   (if $peer_us == null and $pandas_us == null then "" else nets($n) end), ""];

(["workload", "N", "ours", "baseline", "ours/baseline", "ours/sort", "peer", "ours/peer",
  "pandas", "ours/pandas", "nets", "bytes/pin"] | join("\t")),
((reduce .benchmarks[] as $b ({}; .[$b.run_name] += [$b])) | to_entries[] | .value | pick
 | (.run_name | capture("^(?<w>.*)/(?<n>[0-9]+)/iterations")) as $name
 | ($name.n | tonumber) as $n
 | if $name.w == "memory/stages" then
     memory_row("memory/design database"; $n; .bpp_design),
     memory_row("memory/grid model"; $n; .bpp_grid),
     memory_row("memory/net layout, both axes"; $n; .bpp_net_layout),
     memory_row("memory/instance layout, both axes"; $n; .bpp_instance_layout),
     memory_row("memory/grid model + net layout"; $n; .bpp_grid_net_layout),
     memory_row("memory/peak of the cold build"; $n; .bpp_peak)
   else
     row($name.w; $n; micros; (if .base_sort_ns then .base_sort_ns / 1e3 else null end);
         (if .base_intern_ns then .base_intern_ns / 1e3 else null end);
         peer_us($name.w; $n); pandas_us($name.w; $n))
   end
 | join("\t"))
