"""The generator's report, written into the build tree: per role the spread of
every measured figure, the rejections and the nearest-neighbour distances
(report.txt), and one picture per role with every sound of the role as a small
spectrogram (log time 2 ms .. 4 s across, log frequency 30 Hz .. 16 kHz up) with
its level curve drawn over it (a line from 0 dB at the top to -72 dB at the
bottom)."""

import json
import math
import pathlib

FIGURES = ["peak", "loudness", "attack", "decay40", "decay60", "centroid", "noiseShare", "pitch", "pitchLate",
           "pitchDrop", "flatness"]
COLS, ROWS = 48, 24
TILE_W, TILE_H = COLS * 2, ROWS * 2


def spread(values):
    v = sorted(values)
    if not v:
        return "-"
    pick = lambda q: v[min(len(v) - 1, int(q * (len(v) - 1) + 0.5))]
    return " ".join(f"{x:9.3f}" for x in (v[0], pick(0.1), pick(0.5), pick(0.9), v[-1]))


def colour(x):
    # Dark blue through orange to pale yellow.
    t = x / 255.0
    return (int(255 * min(1, t * 1.6)), int(255 * max(0, min(1, t * 1.4 - 0.35))), int(255 * max(0, 0.45 - t) + 255 * max(0, t - 0.8) * 2.5))


def picture(path, role, sounds):
    from PIL import Image, ImageDraw
    per_row = max(1, min(20, int(math.ceil(math.sqrt(len(sounds) * 1.6)))))
    rows = (len(sounds) + per_row - 1) // per_row
    label = 11
    w, h = per_row * (TILE_W + 4) + 4, rows * (TILE_H + label + 4) + 24
    img = Image.new("RGB", (w, h), (16, 16, 20))
    d = ImageDraw.Draw(img)
    d.text((4, 4), f"{role}: {len(sounds)} sounds  (x: 2 ms..4 s log, y: 30 Hz..16 kHz log, line: level)",
           fill=(230, 230, 230))
    for n, (name, m) in enumerate(sounds):
        x0 = 4 + (n % per_row) * (TILE_W + 4)
        y0 = 24 + (n // per_row) * (TILE_H + label + 4)
        pic = bytes.fromhex(m["picture"])
        tile = Image.new("RGB", (COLS, ROWS))
        px = tile.load()
        for r in range(ROWS):
            for c in range(COLS):
                px[c, ROWS - 1 - r] = colour(pic[r * COLS + c])
        img.paste(tile.resize((TILE_W, TILE_H), Image.NEAREST), (x0, y0 + label))
        top = max(m["curve"])
        pts = []
        for c, lv in enumerate(m["curve"]):
            y = (top - lv) / 72.0
            pts.append((x0 + c * 2 + 1, y0 + label + min(TILE_H - 1, int(y * (TILE_H - 1)))))
        d.line(pts, fill=(120, 255, 140), width=1)
        d.text((x0, y0), name[:15], fill=(200, 200, 210))
    img.save(path)


def write(out, lib, records, roles, gate, audition, banks, keys):
    out.mkdir(parents=True, exist_ok=True)
    lines = []
    seen = set()
    by_role = {r: [] for r in roles}
    for rec in records:
        root = rec.get("copyOf") or rec
        if id(root) in seen:
            continue
        seen.add(id(root))
        by_role[rec["role"]].append((rec["name"], rec["m"]))
    for role in roles:
        ms = [m for _, m in by_role[role]]
        lines.append(f"== {role}: {len(ms)} sounds from kits (min, p10, median, p90, max)")
        for f in FIGURES:
            lines.append(f"  {f:11s} {spread([m[f] for m in ms])}")
        for i, band in enumerate(["<150", "150-800", "800-3k", "3k-8k", ">8k"]):
            lines.append(f"  band {band:6s} {spread([m['bands'][i] for m in ms])}")
        lines.append(f"  nearest     {spread(lib.nearest[role])}")
        rej = lib.rejects[role]
        lines.append("  rejected    " + (", ".join(f"{k} {v}" for k, v in sorted(rej.items(), key=lambda kv: -kv[1]))
                                         or "none"))
        picture(out / f"{role.lower()}.png", role, by_role[role])
    (out / "report.txt").write_text("\n".join(lines) + "\n")
    if audition:
        write_audition(out / "audition", gate, banks, keys)


def write_audition(folder, gate, banks, keys):
    """One WAV file per kit (48 kHz through the engine's resampler): its six
    channels in turn."""
    folder.mkdir(parents=True, exist_ok=True)
    proc = gate._proc()
    for bank, _, kits in banks:
        for n, kit in enumerate(kits):
            safe = "".join(ch if ch.isalnum() else "_" for ch in f"{bank}_{n + 1:03d}_{kit['name']}")
            lines = [f"AUDITION {folder / (safe + '.wav')} {kit['echo_tempo']}"]
            for ch in kit["channels"]:
                lines.append(" ".join(str(ch["params"][k]) for k in keys))
            proc.stdin.write("\n".join(lines) + "\n")
            proc.stdin.flush()
            if not json.loads(proc.stdout.readline()).get("written"):
                raise RuntimeError("audition not written: " + safe)
