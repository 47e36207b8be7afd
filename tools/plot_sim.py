#!/usr/bin/env python3
"""Draws the pacing chart of a `stackworks sim` report: gold in hand and total gold earned over
game time, unlocked positions on a second axis, and a vertical mark at each area half's opening.

    python3 tools/plot_sim.py REPORT.json CHART.png

Needs matplotlib (Debian/Ubuntu: apt-get install python3-matplotlib). An authoring tool: the
build and the tests never run it.
"""
import json
import sys

AREA_NAMES = {0: "workshop", 1: "factory", 2: "industrial park"}


def load(path):
    with open(path, encoding="utf-8") as f:
        report = json.load(f)
    timeline = report.get("timeline")
    if not isinstance(timeline, list) or not timeline:
        raise ValueError("%s has no timeline (run the sim for at least 10 s)" % path)
    return report, timeline


def half_label(entry):
    area = entry.get("area", 0)
    half = "advanced" if entry.get("adv") else "normal"
    return "area %d %s (%s)" % (area, half, AREA_NAMES.get(area, "area %d" % area))


def plot(report, timeline, out_path):
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    minutes = [s["t"] / 60.0 for s in timeline]
    fig, gold_ax = plt.subplots(figsize=(9, 4.8), dpi=100)
    gold_ax.plot(minutes, [s["totalGold"] for s in timeline], color="#2a7ab9",
                 label="total gold earned")
    gold_ax.plot(minutes, [s["gold"] for s in timeline], color="#e0a21b", label="gold in hand")
    gold_ax.set_xlabel("game time (minutes)")
    gold_ax.set_ylabel("gold")
    gold_ax.set_xlim(0, max(minutes[-1], report.get("seconds", 0) / 60.0))
    gold_ax.set_ylim(bottom=0)
    gold_ax.grid(True, alpha=0.3)

    pos_ax = gold_ax.twinx()
    pos_ax.step(minutes, [s["positions"] for s in timeline], where="post", color="#3a9a3a",
                label="unlocked positions")
    pos_ax.set_ylabel("unlocked positions")
    pos_ax.set_ylim(bottom=0)

    top = gold_ax.get_ylim()[1]
    for entry in report.get("areaOpenTimes", []):
        m = entry.get("seconds", 0) / 60.0
        gold_ax.axvline(m, color="#b03060", linestyle="--", linewidth=1)
        gold_ax.text(m, top * 0.98, " " + half_label(entry), rotation=90, va="top", ha="right",
                     fontsize=8, color="#b03060")

    lines = gold_ax.get_lines()[:2] + pos_ax.get_lines()
    gold_ax.legend(lines, [l.get_label() for l in lines], loc="upper left", fontsize=8)
    gold_ax.set_title("stackworks sim: %.0f s, %d positions, %d area halves" % (
        report.get("seconds", 0), len(report.get("unlockedPositions", [])),
        len(report.get("areaUnlocks", []))))
    fig.tight_layout()
    fig.savefig(out_path)
    plt.close(fig)


def main(argv):
    if len(argv) != 3:
        sys.stderr.write("usage: plot_sim.py REPORT.json CHART.png\n")
        return 2
    try:
        report, timeline = load(argv[1])
    except (OSError, ValueError, KeyError) as e:
        sys.stderr.write("plot_sim.py: %s\n" % e)
        return 1
    try:
        plot(report, timeline, argv[2])
    except ImportError:
        sys.stderr.write("plot_sim.py: needs matplotlib (apt-get install python3-matplotlib)\n")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
