#!/usr/bin/env python3
"""Reads the benchmark results of one `scripts/bench` run and prints the performance table:
each figure beside its target, its ratio to the target and, where one exists, to a physical
reference. Writes the table as JSON too; with --compare OLD.json prints the change from an
earlier run."""

import argparse
import json
import os
import sys


def load(path):
    try:
        with open(path) as f:
            return json.load(f)
    except (OSError, ValueError):
        return None


def find(results, name_part, field, aggregate=None):
    """A field of the first benchmark whose name holds name_part (an aggregate's row when
    aggregate is given: "median", "p99")."""
    if not results:
        return None
    for b in results.get("benchmarks", []):
        if name_part not in b.get("name", ""):
            continue
        if aggregate is not None and b.get("aggregate_name") != aggregate:
            continue
        if aggregate is None and b.get("run_type") == "aggregate":
            continue
        value = b.get(field)
        if value is None:
            continue
        unit = b.get("time_unit", "ns")
        if field in ("real_time", "cpu_time"):
            scale = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}[unit]
            return value * scale  # microseconds
        return value
    return None


def figures(res, extra):
    late = res.get("LateGameBench")
    rows = [
        ("late-game logic per frame, median", find(late, "BM_LateGameFrame", "median_us"),
         "us", 100.0, "<=", None),
        ("late-game logic per frame, p99", find(late, "BM_LateGameFrame", "p99_us"),
         "us", 200.0, "<=", None),
        ("allocations per late-game frame", find(late, "BM_LateGameFrame", "allocs_per_frame"),
         "", 0.0, "<=", None),
    ]
    staff = res.get("HiredStaffBench")
    if staff:
        rows.append(("frame with 60 staff on trees and agents",
                     find(staff, "BM_HiredStaffFrame/60/", "real_time"), "us", None, None, None))
        rows.append(("allocations per frame, 60 staff",
                     find(staff, "BM_HiredStaffFrame/60/", "allocs_per_frame"), "", 0.0, "<=",
                     None))
    else:
        bt = res.get("BehaviorTreeBench")
        rows.append(("60 behaviour trees ticked (engine only; no staff bench yet)",
                     find(bt, "BM_BehaviorTreeFrame/60", "real_time"), "us", None, None, None))
        rows.append(("allocations per tick, 60 trees",
                     find(bt, "BM_BehaviorTreeFrame/60", "allocs_per_frame"), "", 0.0, "<=",
                     None))
    items = res.get("ItemRendererBench")
    rows.append(("instance-buffer fill over a plain copy of the same bytes",
                 find(items, "BM_UpdateBuffersOverMemcpy", "ratio"), "x", 1.0, "<=",
                 "memcpy"))
    save = res.get("SaveBench")
    rows.append(("device save on the frame thread, median",
                 find(save, "BM_DeviceSaveLateGameRecord/1/", "real_time", "median"), "us", 50.0,
                 "<=", None))
    rows.append(("device save on the frame thread, p99",
                 find(save, "BM_DeviceSaveLateGameRecord/1/", "real_time", "p99"), "us", None,
                 None, None))
    rows.append(("device save, the frame thread's CPU time, mean",
                 find(save, "BM_DeviceSaveLateGameRecord/1/", "frame_thread_cpu_us", "mean"),
                 "us", 50.0, "<=", None))
    rows.append(("  reference: the same save committed on the frame (wall), median",
                 find(save, "BM_DeviceSaveLateGameRecord/0/", "real_time", "median"), "us", None,
                 None, None))
    server = res.get("ServerSaveBench")
    if server:
        rows.append(("server save on the frame thread, median",
                     find(server, "BM_ServerSaveLateGameRecord", "median_us"), "us", None, None,
                     None))
    # --quick runs a shorter sim; the label says which length the figure is over.
    sim_minutes = round(extra.get("sim_seconds", 3600) / 60)
    runs = extra.get("sim_runs", 1)
    # Several runs give the median; the slowest and fastest show how much the machine moved.
    rows.append((f"sim speed over {sim_minutes} minutes (game s per wall s)",
                 extra.get("sim_speed"), "x", 1000.0, ">=", None))
    if runs > 1:
        rows.append((f"  slowest of {runs} runs (the figure above is their median)",
                     extra.get("sim_speed_min"), "x", None, None, None))
        rows.append((f"  fastest of {runs} runs", extra.get("sim_speed_max"), "x", None, None,
                     None))
    launch = res.get("LaunchBench")
    ms = find(launch, "BM_LaunchToGameProcedure", "real_time", "median")
    rows.append(("launch to the game procedure, median", ms / 1000 if ms is not None else None,
                 "ms", 150.0, "<=", None))
    window = res.get("WindowFrameBench")
    rows.append(("window: frame-thread CPU per late-game frame (GL driver on its thread)",
                 find(window, "BM_WindowFrame_LateGame/", "cpu_time"), "us", 1000.0, "<=", None))
    rows.append(("window: frame-thread CPU in the swap and the GPU wait",
                 find(window, "BM_WindowFrame_LateGame/", "present_cpu_us"), "us", None, None,
                 None))
    rows.append(("window: draw calls per frame",
                 find(window, "BM_WindowFrame_LateGame/", "draw_calls_per_frame"), "", None,
                 None, None))
    rows.append(("window: scene renderer draws culled per frame",
                 find(window, "BM_WindowFrame_LateGame/", "culled_per_frame"), "", None, None,
                 None))
    rows.append(("window: wall time per frame with the GPU finished (software GL under Xvfb)",
                 find(window, "BM_WindowFrame_LateGame_GpuFinished/", "real_time"), "us", None,
                 None, None))
    return rows


def verdict(value, target, op):
    if value is None:
        return "not measured"
    if target is None:
        return "reported"
    ok = value <= target if op == "<=" else value >= target
    return "met" if ok else "MISSED"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("results", help="directory of <Name>.json benchmark results")
    ap.add_argument("--extra", help="JSON of figures measured outside the benchmarks")
    ap.add_argument("--out", help="write the table as JSON here")
    ap.add_argument("--compare", help="an earlier table's JSON")
    args = ap.parse_args()

    res = {}
    for name in os.listdir(args.results):
        if name.endswith(".json"):
            res[name[:-5]] = load(os.path.join(args.results, name))
    extra = load(args.extra) if args.extra else {}
    old = {}
    if args.compare:
        prior = load(args.compare)
        if prior is None:
            print(f"bench: cannot read {args.compare}", file=sys.stderr)
            return 2
        old = {r["figure"]: r for r in prior.get("rows", [])}

    table = []
    for figure, value, unit, target, op, ref in figures(res, extra or {}):
        row = {"figure": figure, "value": value, "unit": unit, "target": target, "op": op,
               "verdict": verdict(value, target, op)}
        if value is not None and target:
            row["ratio_to_target"] = value / target
        if ref:
            row["reference"] = ref
        table.append(row)

    def fmt(v):
        if v is None:
            return "-"
        return f"{v:.3g}" if abs(v) < 1000 else f"{v:,.0f}"

    head = f"{'figure':60} {'value':>10} {'unit':4} {'target':>10} {'ratio':>7}  verdict"
    if old:
        head += "      before"
    print(head)
    print("-" * len(head))
    for r in table:
        target = f"{r['op']} {fmt(r['target'])}" if r["target"] is not None else "-"
        ratio = f"{r['ratio_to_target']:.2f}" if "ratio_to_target" in r else "-"
        line = (f"{r['figure']:60} {fmt(r['value']):>10} {r['unit']:4} {target:>10} "
                f"{ratio:>7}  {r['verdict']}")
        if old:
            before = old.get(r["figure"], {}).get("value")
            line += f"  {fmt(before):>10}"
        print(line)
    if args.out:
        with open(args.out, "w") as f:
            json.dump({"rows": table}, f, indent=1)
    return 0


if __name__ == "__main__":
    sys.exit(main())
