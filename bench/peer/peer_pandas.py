#!/usr/bin/env python3
"""Second peer: the batch grouping a user reaches for first, pandas, on the same flat table.

    python3 peer_pandas.py table.json

The table has the columns id, net, instance, port, slice and direction (as diredoz-bench-design
writes it). Prints one JSON line: the load (reading the text and making the frame), the net
grouping (by case-folded net, then slice) and the instance grouping (by instance, port, slice),
each in milliseconds, with the number of groups and of distinct nets. pandas has no incremental
update: after an edit it groups again.
"""
import json
import sys
import time


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    import pandas as pd

    t0 = time.perf_counter()
    with open(sys.argv[1], encoding="utf-8") as text:
        data = json.load(text)
    frame = pd.DataFrame(data)
    t1 = time.perf_counter()
    nets = frame["net"].str.lower()
    by_net = frame.groupby([nets, frame["slice"]], sort=True).size()
    t2 = time.perf_counter()
    by_instance = frame.groupby(["instance", "port", "slice"], sort=True).size()
    t3 = time.perf_counter()
    print(json.dumps({
        "N": int(len(frame)),
        "load_ms": round((t1 - t0) * 1e3, 1),
        "netgroup_ms": round((t2 - t1) * 1e3, 1),
        "rows_net": int(len(by_net)),
        "instgroup_ms": round((t3 - t2) * 1e3, 1),
        "rows_inst": int(len(by_instance)),
        "nets": int(nets.nunique()),
    }))
    return 0


if __name__ == "__main__":
    sys.exit(main())
