#!/usr/bin/env python3
"""Generates the factory content: the kit banks FACTORY and TECHNO/ELECTRO, the
channel presets and the sound library, written to resources/content/.

Every channel is drawn from a sound design of its role (designs.py), rendered
through the engine by the render gate (tavo_hit_measure, built with the project)
and measured; a candidate outside its role's ranges, or too close to a sound the
role already has, is drawn again. Kit templates per category decide the roles of
the six channels; the levels of a kit are balanced from the measured loudness.
Everything follows from SEED, so running it again writes the same bytes.

    tools/content/generate.py --tool build/release/tools/content/tavo_hit_measure \
        [--report build/release/content-report] [--audition]

The report (figures per role, rejections, one picture per role) and the audition
(one WAV per kit) go into the build tree, never into the repository.
"""

import argparse
import json
import math
import os
import pathlib
import random
import subprocess
import sys
import threading
from concurrent.futures import ThreadPoolExecutor

sys.dont_write_bytecode = True  # nothing of the generator lands in the source tree
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import designs  # noqa: E402
import names  # noqa: E402

SEED = 20261219
ROOT = pathlib.Path(__file__).resolve().parents[2]

# The parameter table: key, max, default, in table order (echo_bpm included here,
# left out of every channel object).
PARAMS = [
    ("noise_filter_type", 6, 0), ("noise_filter_freq", 50, 25), ("noise_filter_res", 20, 0),
    ("noise_attack", 50, 0), ("noise_atk_mode", 12, 0), ("noise_decay_type", 2, 0),
    ("noise_decay", 50, 25), ("noise_dec_lo", 51, 0), ("dist_amount", 50, 0), ("dist_type", 2, 0),
    ("eq_gain", 48, 24), ("eq_freq", 50, 25), ("echo_bpm", 570, 90), ("echo_feedback", 29, 0),
    ("echo_amount", 20, 0), ("level", 50, 50), ("tone_wave", 39, 26), ("tone_spectra", 99, 50),
    ("tone_timb_env", 50, 25), ("tone_timbre", 50, 0), ("tone_timb_dec", 50, 25), ("tone_punch", 5, 0),
    ("tone_decay_type", 1, 0), ("tone_decay", 50, 25), ("tone_dec_lo", 51, 0), ("tone_pitch", 255, 120),
    ("tone_bend", 100, 50), ("tone_bend_time", 50, 25), ("click_level", 50, 0), ("click_type", 35, 0),
    ("mix", 40, 20), ("mute_group", 1, 0), ("noise_filter_env", 100, 50), ("pan", 40, 20),
]
KEYS = [k for k, _, _ in PARAMS]
MAXES = {k: m for k, m, _ in PARAMS}
DEFAULTS = {k: d for k, _, d in PARAMS}
DIST_KEYS = [k for k in KEYS if k not in ("echo_bpm", "level", "pan", "mute_group")]

ROLES = ["KICK", "SNARE", "CLAP", "HAT", "CYMBAL", "TOM", "RIM", "PERC", "BELL", "ZAP", "SHAKER", "NOISE", "FX"]
SOUNDS_PER_ROLE = {"PERC": 337, "TOM": 274, "KICK": 242, "SNARE": 207, "HAT": 162, "BELL": 76, "CLAP": 63,
                   "NOISE": 62, "CYMBAL": 61, "RIM": 42, "ZAP": 32, "SHAKER": 24, "FX": 9}
# Kit channels that repeat an earlier kit's channel exactly, per role (65 in all:
# two for the kick of DEEP DROP KIT, which three kits share).
REPEATS = {"KICK": 18, "SNARE": 12, "HAT": 12, "CLAP": 4, "PERC": 10, "TOM": 5, "CYMBAL": 2, "BELL": 2}
KIT_CHANNELS = {r: SOUNDS_PER_ROLE[r] + REPEATS.get(r, 0) for r in ROLES}

BANKS = [
    ("FACTORY", 1, [("Acoustic", 25), ("Electronic", 50), ("Industrial", 29), ("Percussion", 13),
                    ("Effects", 33), ("Tuned", 50)]),
    ("TECHNO/ELECTRO", 2, [("Clean", 15), ("Distorted", 48), ("Tuned", 11), ("Effects", 2)]),
]
PRESET_CATEGORIES = [("Kick", 8, "KICK"), ("Snare", 8, "SNARE"), ("Clap", 8, "CLAP"), ("Hats", 10, "HAT"),
                     ("Toms", 8, "TOM"), ("Percussion", 9, "PERC")]

# Kit templates: six slots, each the roles it may take (the first preferred).
# "HATC"/"HATO" are a closed and an open hat that choke each other.
TEMPLATES = {
    "Acoustic": [["KICK", "SNARE", "TOM", "TOM", "TOM", "TOM"],
                 ["KICK", "SNARE", "HATC", "HATO", "TOM", "TOM|PERC"],
                 ["KICK", "SNARE", "HAT|RIM", "CYMBAL|TOM", "TOM", "TOM|RIM|PERC"],
                 ["KICK", "SNARE", "RIM|SNARE|TOM", "HAT|TOM", "TOM", "CYMBAL|TOM"]],
    "Electronic": [["KICK", "SNARE", "CLAP|SNARE", "HATC", "HATO", "PERC|TOM|ZAP|CYMBAL|RIM|BELL"],
                   ["KICK", "SNARE|CLAP", "HAT|PERC", "TOM|PERC", "TOM|PERC|CYMBAL", "PERC|ZAP|SHAKER|RIM"],
                   ["KICK", "SNARE", "CLAP|RIM|PERC", "HAT|PERC", "PERC|TOM", "ZAP|PERC|BELL|NOISE|TOM"]],
    "Industrial": [["KICK", "SNARE", "PERC", "NOISE|PERC", "HAT|PERC|CYMBAL", "PERC|TOM|CYMBAL|FX|ZAP"],
                   ["KICK", "SNARE|CLAP", "PERC", "PERC|TOM", "NOISE|ZAP|PERC", "CYMBAL|HAT|NOISE|TOM"]],
    "Percussion": [["PERC", "PERC", "PERC", "PERC|TOM", "SHAKER|RIM|PERC", "PERC|BELL|SHAKER|RIM|TOM"],
                   ["PERC|TOM", "PERC", "PERC", "RIM|PERC", "SHAKER|PERC", "PERC|BELL|TOM"]],
    "Effects": [["KICK", "SNARE|CLAP|PERC", "ZAP|FX|NOISE|PERC", "NOISE|ZAP|PERC", "PERC|BELL|ZAP|TOM",
                 "HAT|CYMBAL|NOISE|PERC"],
                ["KICK", "PERC|ZAP|TOM", "NOISE|PERC", "BELL|PERC|FX|TOM", "HAT|SHAKER|PERC", "SNARE|CLAP"]],
    "Tuned": [["KICK", "TOM", "TOM", "TOM", "PERC|TOM", "PERC|BELL|TOM"],
              ["KICK|PERC", "PERC", "PERC|TOM", "PERC|BELL|TOM", "BELL|PERC", "SNARE|CLAP|PERC|HAT"],
              ["KICK", "SNARE|PERC|TOM", "TOM", "TOM|PERC", "BELL|PERC|TOM", "PERC|TOM|BELL"]],
    "Clean": [["KICK", "SNARE|CLAP", "CLAP|RIM|SNARE|PERC", "HATC", "HATO", "PERC|CYMBAL|TOM|ZAP|SHAKER"]],
    "Distorted": [["KICK", "SNARE", "CLAP|SNARE|PERC|TOM", "HAT|PERC|TOM", "TOM|PERC|CYMBAL|HAT",
                   "PERC|TOM|NOISE|ZAP|RIM|CYMBAL"],
                  ["KICK", "SNARE|CLAP", "HATC", "HATO", "PERC|TOM", "PERC|NOISE|TOM|CYMBAL"]],
}
FIRST_KIT = ["KICK", "SNARE", "TOM", "TOM", "TOM", "TOM"]
# Kit-wide sound choices per category: distortion (type, amount range) and echo
# (feedback range, amount range, share of kits with echo).
CATEGORY_DIST = {"Industrial": [(0, 10, 30), (1, 20, 45), (2, 6, 24)],
                 "Distorted": [(0, 14, 36), (0, 20, 42), (1, 24, 46), (2, 6, 20)]}
CATEGORY_ECHO = {"Effects": (4, 14, 4, 12, 0.5)}
LEVEL_OFFSET = {"KICK": 0, "SNARE": -1, "CLAP": -2, "HAT": -5, "CYMBAL": -6, "TOM": -2, "RIM": -4, "PERC": -3,
                "BELL": -5, "ZAP": -3, "SHAKER": -6, "NOISE": -5, "FX": -4}
PANS = {"KICK": (20, 20), "SNARE": (18, 22), "CLAP": (17, 23), "HAT": (23, 28), "CYMBAL": (12, 28),
        "TOM": (12, 28), "RIM": (14, 18), "PERC": (10, 30), "BELL": (12, 28), "ZAP": (14, 26),
        "SHAKER": (24, 30), "NOISE": (14, 26), "FX": (12, 28)}
MIN_DISTANCE = 0.10


class Gate:
    """Runs a pool of measuring processes; results are cached by candidate."""

    def __init__(self, tool, workers):
        self.tool = tool
        self.local = threading.local()
        self.pool = ThreadPoolExecutor(max_workers=workers)
        self.cache = {}
        self.lock = threading.Lock()
        self.procs = []

    def _proc(self):
        p = getattr(self.local, "proc", None)
        if p is None:
            p = subprocess.Popen([self.tool], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)
            self.local.proc = p
            with self.lock:
                self.procs.append(p)
        return p

    def _one(self, key):
        role, tempo, values = key
        p = self._proc()
        p.stdin.write(f"{role} {tempo} " + " ".join(str(v) for v in values) + "\n")
        p.stdin.flush()
        return json.loads(p.stdout.readline())

    def measure(self, items):
        keys = [(role, tempo, tuple(params[k] for k in KEYS)) for role, tempo, params in items]
        todo = [k for k in dict.fromkeys(keys) if k not in self.cache]
        for k, res in zip(todo, self.pool.map(self._one, todo)):
            self.cache[k] = res
        return [self.cache[k] for k in keys]

    def close(self):
        for p in self.procs:
            p.stdin.close()
            p.wait()
        self.pool.shutdown()


def full(values):
    p = dict(DEFAULTS)
    for k, v in values.items():
        assert k in MAXES, k
        p[k] = max(0, min(MAXES[k], int(v)))
    return p


def features(m):
    pitch = m["pitchLate"] or m["pitch"]
    return [math.log2(max(m["centroid"], 20.0)) / 2.0, math.log2(m["decay40"] + 0.01), m["noiseShare"] * 2.0,
            math.log2(pitch + 20.0) / 1.5]


def distance(a, b):
    (pa, fa), (pb, fb) = a, b
    pd = math.sqrt(sum(((pa[k] - pb[k]) / MAXES[k]) ** 2 for k in DIST_KEYS))
    fd = math.sqrt(sum((x - y) ** 2 for x, y in zip(fa, fb)))
    return 0.5 * pd + fd


# ---------------------------------------------------------------- layouts

def plan_layouts(rng):
    """Roles of every kit channel, exactly KIT_CHANNELS per role in all."""
    slots = []  # [bank index, kit index, channel, allowed list, current role, fixed]
    kits = []
    for b, (bank, _, cats) in enumerate(BANKS):
        k = 0
        for cat, count in cats:
            for i in range(count):
                if b == 0 and k == 0:
                    tpl = FIRST_KIT
                else:
                    tpl = rng.choice(TEMPLATES[cat])
                kits.append((b, k, cat))
                for ch, spec in enumerate(tpl):
                    fixed = spec in ("HATC", "HATO") or (b == 0 and k == 0)
                    allowed = ["HAT"] if spec in ("HATC", "HATO") else spec.split("|")
                    # Shuffle the alternatives after the first so the choices spread.
                    tail = allowed[1:]
                    rng.shuffle(tail)
                    allowed = [allowed[0]] + tail
                    slots.append([b, k, ch, allowed, allowed[0], fixed, spec])
                k += 1
    count = {r: 0 for r in ROLES}
    for s in slots:
        count[s[4]] += 1
    # Augmenting paths: move a slot from a role in surplus towards one in deficit.
    for _ in range(5000):
        deficit = [r for r in ROLES if count[r] < KIT_CHANNELS[r]]
        if not deficit:
            break
        target = deficit[0]
        # BFS over roles: an edge a -> c when a free slot now a may take c.
        prev = {target: None}
        frontier = [target]
        found = None
        while frontier and not found:
            nxt = []
            for c in frontier:
                for i, s in enumerate(slots):
                    if s[5] or c not in s[3] or s[4] == c or s[4] in prev:
                        continue
                    prev[s[4]] = (c, i)
                    if count[s[4]] > KIT_CHANNELS[s[4]]:
                        found = s[4]
                        break
                    nxt.append(s[4])
                if found:
                    break
            frontier = nxt
        if not found:
            raise RuntimeError(f"layout: no way to give {target} more channels: {count}")
        role = found
        while role != target:
            c, i = prev[role]
            slots[i][4] = c
            count[role] -= 1
            count[c] += 1
            role = c
    assert all(count[r] == KIT_CHANNELS[r] for r in ROLES), count
    layout = {}
    for b, k, ch, allowed, role, fixed, spec in slots:
        layout.setdefault((b, k), [None] * 6)[ch] = (role, spec)
    return kits, layout


# ---------------------------------------------------------------- sounds

class Library:
    def __init__(self):
        self.by_role = {r: [] for r in ROLES}   # (params, features)
        self.rejects = {r: {} for r in ROLES}
        self.accepted = {r: [] for r in ROLES}  # measures of accepted sounds
        self.nearest = {r: [] for r in ROLES}

    def reject(self, role, reasons):
        for reason in reasons:
            word = reason.split()[0]
            self.rejects[role][word] = self.rejects[role].get(word, 0) + 1

    def near(self, role, params, m):
        f = features(m)
        best = 1e9
        for other in self.by_role[role]:
            best = min(best, distance((params, f), other))
            if best < MIN_DISTANCE:
                break
        return best

    def add(self, role, params, m, nearest):
        self.by_role[role].append((params, features(m)))
        self.accepted[role].append(m)
        if nearest < 1e9:
            self.nearest[role].append(nearest)


def draw_group(gate, lib, rng, roles_ctx, tempo, tries=60):
    """Draws one coupled group of channels (a tom set, a hat pair, or one channel):
    roles_ctx is a list of (role, make) where make(rng) gives (values, kind). All
    must pass the gate and keep their distance, else the group is drawn again."""
    last = None
    for attempt in range(tries):
        drawn = [make(rng) for _, make in roles_ctx]
        items = [(role, tempo, full(v)) for (role, _), (v, _) in zip(roles_ctx, drawn)]
        results = gate.measure(items)
        ok = True
        nears = []
        for (role, _, params), m in zip(items, results):
            if m["failures"]:
                lib.reject(role, m["failures"])
                ok = False
                continue
            d = lib.near(role, params, m)
            nears.append(d)
            if d < MIN_DISTANCE:
                lib.reject(role, ["near-copy"])
                ok = False
        # Members of one group must differ from each other too.
        if ok:
            for i in range(len(items)):
                for j in range(i):
                    if items[i][0] == items[j][0] and items[i][2] == items[j][2]:
                        ok = False
        if ok:
            return [(params, m, kind, d) for (role, _, params), m, (_, kind), d in zip(items, results, drawn, nears)]
        last = results
    return None


SCALES = [[0, 2, 4, 7, 9, 12, 14], [0, 3, 5, 7, 10, 12, 15], [0, 2, 3, 5, 7, 8, 10, 12], [0, 4, 7, 11, 12, 14],
          [0, 2, 4, 6, 7, 9, 11, 12], [0, 3, 7, 10, 12, 15]]


def make_kit(gate, lib, rng, bank, cat, roles, first):
    """The six channels of one kit: list of (role, params, measures, kind)."""
    ctx = {}
    if cat in CATEGORY_DIST:
        ctx["dist"] = rng.choice(CATEGORY_DIST[cat])
    echo_tempo = 90
    if cat in CATEGORY_ECHO:
        f0, f1, a0, a1, share = CATEGORY_ECHO[cat]
        if bank == "TECHNO/ELECTRO":  # its two Effects kits echo at the fastest tempos
            ctx["echo"] = (f0, f1, a0, a1)
            echo_tempo = rng.choice([520, 570])
        elif rng.random() < share:
            ctx["echo"] = (f0, f1, a0, a1)
            echo_tempo = rng.choice([90, 90, 60, 120, 150, 210, 330, 450, 520, 570])
    tuned = cat == "Tuned"
    out = [None] * 6
    # Groups: all toms together (a stepped set), a closed/open hat pair, the rest alone.
    toms = [i for i, (r, _) in enumerate(roles) if r == "TOM"]
    hats = [i for i, (r, s) in enumerate(roles) if r == "HAT" and s in ("HATC", "HATO")]
    groups = []
    if toms:
        groups.append(toms)
    if len(hats) == 2:
        groups.append(hats)
    grouped = {i for g in groups for i in g}
    groups += [[i] for i in range(6) if i not in grouped]
    groups.sort(key=lambda g: g[0])
    root = rng.randint(96, 112) if tuned else None
    scale = rng.choice(SCALES)
    for g in groups:
        role = roles[g[0]][0]
        if len(g) > 1 and role == "TOM":
            n = len(g)

            def tom_set(rng, n=n):
                base, _ = designs.tom(rng, dict(ctx, kind="MID"))
                top = (root + 2 * scale[min(n, len(scale) - 1)] // 2) if tuned else rng.randint(98, 114)
                step = rng.choice([4, 5, 6, 7, 8]) if not tuned else None
                members = []
                for j in range(n):
                    pitch = (root + 2 * scale[(n - 1 - j) % len(scale)]) if tuned else top - step * j
                    kinds = ["HI", "MID", "LO", "FLOOR"] if n > 2 else ["HI", "LO"]
                    kind = kinds[min(j * len(kinds) // n, len(kinds) - 1)] if not first else str(j + 1)
                    v, _ = designs.tom(rng, dict(ctx, tomBase=base, pitch=pitch, decayStep=j, kind=kind))
                    members.append((v, kind))
                return members

            res = None
            for attempt in range(40):
                members_holder = {}

                def member(rng, j, holder=members_holder):
                    if "m" not in holder:
                        holder["m"] = tom_set(rng)
                    return holder["m"][j]

                res = draw_group(gate, lib, rng, [("TOM", lambda rng, j=j: member(rng, j)) for j in range(n)],
                                 echo_tempo, tries=1)
                if res:
                    break
            if not res:  # no set passed: each tom on its own
                res = []
                for j in range(n):
                    one = draw_group(gate, lib, rng, [("TOM", lambda rng: designs.tom(rng, ctx))], echo_tempo, 200)
                    res += one
            for i, r in zip(g, res):
                out[i] = ("TOM",) + tuple(r)
                lib.add("TOM", r[0], r[1], r[3])
            continue
        if len(g) == 2 and role == "HAT":
            res = None
            for attempt in range(100):
                holder = {}
                # After 40 pairs the kit's distortion is left off the hats.
                hctx = ctx if attempt < 40 else {k: v for k, v in ctx.items() if k != "dist"}

                def pair(rng, j, holder=holder, hctx=hctx):
                    if "b" not in holder:
                        base, _ = designs.hat(rng, dict(hctx, kind="CLOSED"))
                        holder["b"] = {k: v for k, v in base.items() if k not in ("noise_decay", "tone_decay")}
                    return designs.hat(rng, dict(hctx, hatBase=holder["b"], kind=["CLOSED", "OPEN"][j], choke=True))

                res = draw_group(gate, lib, rng, [("HAT", lambda rng, j=j: pair(rng, j)) for j in range(2)],
                                 echo_tempo, tries=1)
                if res:
                    break
            if not res:
                raise RuntimeError("no hat pair")
            for i, r in zip(g, res):
                out[i] = ("HAT",) + tuple(r)
                lib.add("HAT", r[0], r[1], r[3])
            continue
        i = g[0]
        c = dict(ctx)
        if tuned and role in ("PERC", "BELL"):
            c["pitch"] = root + 24 + 2 * rng.choice(scale)
        design = designs.DESIGNS[role]
        res = draw_group(gate, lib, rng, [(role, lambda rng: design(rng, c))], echo_tempo, 300)
        if not res:  # the kit's tuning, distortion or echo did not suit: a plain one
            res = draw_group(gate, lib, rng, [(role, lambda rng: design(rng, {}))], echo_tempo, 300)
        if not res:
            raise RuntimeError(f"no {role} passed for a {cat} kit")
        out[i] = (role,) + tuple(res[0])
        lib.add(role, res[0][0], res[0][1], res[0][3])
    return out, echo_tempo


def balance(channels):
    """Levels from the measured loudness at full level (the level is a square-law
    gain after everything else: 40 log10(level / 50) dB), and pans by role."""
    ref = min(ch["m"]["loudness"] - LEVEL_OFFSET[ch["role"]] for ch in channels if not ch.get("fixed"))
    ref = max(ref, -24.0)
    for ch in channels:
        if ch.get("fixed"):
            continue
        want = ref + LEVEL_OFFSET[ch["role"]]
        level = 50.0 * 10 ** ((want - ch["m"]["loudness"]) / 40.0)
        ch["params"]["level"] = max(12, min(50, int(round(level))))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--tool", required=True)
    ap.add_argument("--out", default=str(ROOT / "resources" / "content"))
    ap.add_argument("--report")
    ap.add_argument("--audition", action="store_true")
    ap.add_argument("--workers", type=int, default=8)
    args = ap.parse_args()

    rng = random.Random(SEED)
    kits, layout = plan_layouts(random.Random(f"{SEED}:layout"))
    gate = Gate(args.tool, args.workers)
    lib = Library()

    # Which channels repeat an earlier channel: in kits from the 30th of each bank on,
    # where the role occurs once in the kit.
    rep_rng = random.Random(f"{SEED}:repeats")
    repeats = set()
    need = dict(REPEATS)
    need["KICK"] -= 2  # the two extra copies of DEEP DROP KIT's kick
    candidates = []
    for (b, k), roles in layout.items():
        if k < 30 or (b, k) in ((0, 25), (0, 60), (0, 140)):
            continue
        for ch, (role, spec) in enumerate(roles):
            if sum(1 for r, _ in roles if r == role) == 1 and need.get(role, 0) > 0:
                candidates.append((b, k, ch, role))
    rep_rng.shuffle(candidates)
    for b, k, ch, role in candidates:
        if need.get(role, 0) > 0:
            need[role] -= 1
            repeats.add((b, k, ch))
    assert all(v == 0 for v in need.values()), need
    deep_copies = [(0, 60), (0, 140)]  # FACTORY kits that share DEEP DROP KIT's kick
    for b, k in deep_copies:
        assert layout[(b, k)][0][0] == "KICK"

    banks_out = []
    channel_records = []  # every kit channel: dict
    originals = {r: [] for r in ROLES}
    used_sources = set()
    for b, (bank, order, cats) in enumerate(BANKS):
        taken = set()
        kit_list = []
        k = 0
        for cat, count in cats:
            for _ in range(count):
                krng = random.Random(f"{SEED}:{bank}:{k}")
                roles = layout[(b, k)]
                if b == 0 and k == 0:
                    kname = "PUNCHY STUDIO"
                elif b == 0 and k == 25:
                    kname = "DEEP DROP KIT"
                else:
                    kname = names.kit_name(krng, cat, taken | {"PUNCHY STUDIO", "DEEP DROP KIT", "DEEP DROP"})
                taken.add(kname)
                gen_roles = [(r, s) for r, s in roles]
                made, tempo = make_kit(gate, lib, krng, bank, cat, gen_roles, b == 0 and k == 0)
                chans = []
                for ch, (role, params, m, kind, _) in enumerate(made):
                    chans.append({"role": role, "params": params, "m": m, "kind": kind, "bank": bank, "kit": kname,
                                  "channel": ch + 1, "category": cat, "tempo": tempo})
                # Repeats: take an earlier channel of the role as it is.
                for ch, rec in enumerate(chans):
                    key = (b, k, ch)
                    src = None
                    if (b, k) in deep_copies and ch == 0:
                        src = deep_kick
                    elif key in repeats:
                        pool = [o for o in originals[rec["role"]] if id(o) not in used_sources
                                and o["kit"] != kname and not o.get("deep")]
                        same = [o for o in pool if o["category"] == cat]
                        src = krng.choice(same or pool)
                        used_sources.add(id(src))
                    if src is not None:
                        rec.update({"params": dict(src["params"]), "m": src["m"], "kind": src["kind"],
                                    "fixed": True, "copyOf": src})
                balance(chans)
                for rec in chans:
                    if not rec.get("fixed"):
                        lo, hi = PANS[rec["role"]]
                        rec["params"]["pan"] = krng.randint(lo, hi)
                # The toms of a set spread from one side to the other.
                tomi = [i for i, rec in enumerate(chans) if rec["role"] == "TOM" and not rec.get("fixed")]
                if len(tomi) > 1:
                    for j, i in enumerate(tomi):
                        chans[i]["params"]["pan"] = 13 + (14 * j) // (len(tomi) - 1)
                for rec in chans:
                    channel_records.append(rec)
                    if not rec.get("fixed"):
                        originals[rec["role"]].append(rec)
                if b == 0 and k == 25:
                    deep_kick = chans[0]
                    deep_kick["deep"] = True
                kit_list.append({"name": kname, "category": cat, "echo_tempo": tempo, "channels": chans})
                k += 1
                print(f"{bank} {k:3d} {kname:16s} " + " ".join(r["role"] for r in chans), file=sys.stderr)
        banks_out.append((bank, order, kit_list))

    # Names, once every sound is known: the role, the design's kind and the measured
    # character against the other sounds of the role. A repeated channel keeps the
    # name of the channel it repeats.
    limits = names.thresholds({r: [o["m"] for o in originals[r]] for r in ROLES})
    for b, (bank, _, kit_list) in enumerate(banks_out):
        for k, kit in enumerate(kit_list):
            chans = kit["channels"]
            used = set()
            for ch, rec in enumerate(chans):
                if rec.get("copyOf") is not None:
                    rec["name"] = names.channel_name(rec["role"], rec["kind"], rec["m"], rec["params"], used,
                                                     limits, rec["copyOf"]["name"])
                    used.add(rec["name"])
            for ch, rec in enumerate(chans):
                if rec.get("copyOf") is not None:
                    continue
                fixed_name = FIRST_KIT_NAMES[ch] if b == 0 and k == 0 else None
                rec["name"] = names.channel_name(rec["role"], rec["kind"], rec["m"], rec["params"], used, limits,
                                                 fixed_name)
                used.add(rec["name"])

    # Presets: each a copy of one kit channel. DEEP DROP KICK is DEEP DROP KIT's kick
    # (with its two copies); four more come from channels that repeat once.
    prng = random.Random(f"{SEED}:presets")
    copied = {}
    for rec in channel_records:
        if rec.get("copyOf") is not None:
            copied.setdefault(id(rec["copyOf"]), []).append(rec)
    preset_list = []
    preset_names = set()
    triple_left = 4
    for cat, count, role in PRESET_CATEGORIES:
        # Channels with echo are left out: a preset plays at any echo tempo.
        plain = [o for o in originals[role] if o["params"]["echo_amount"] == 0]
        pool_once = [o for o in plain if id(o) not in copied]
        pool_twice = [o for o in plain if id(o) in copied and not o.get("deep")]
        prng.shuffle(pool_once)
        prng.shuffle(pool_twice)
        chosen = []
        if role == "KICK":
            chosen.append((deep_kick, "DEEP DROP KICK"))
        while len(chosen) < count:
            if triple_left > 0 and pool_twice and role in ("KICK", "SNARE", "HAT", "PERC"):
                src = pool_twice.pop()
                triple_left -= 1
            else:
                src = pool_once.pop()
            chosen.append((src, None))
        for src, pname in chosen:
            noun = {"KICK": "KICK", "SNARE": "SNARE", "CLAP": "CLAP", "TOM": "TOM",
                    "HAT": "OPEN HAT" if src["kind"] == "OPEN" else ("PEDAL HAT" if src["kind"] == "PEDAL"
                                                                     else "HAT"),
                    "PERC": src["kind"]}[role]
            if pname is None:
                pname = names.preset_name(prng, role, src["kind"], src["m"], src["params"], noun, preset_names,
                                          limits)
            preset_names.add(pname)
            src["preset"] = pname
            preset_list.append({"name": pname, "category": cat, "role": role, "src": src})
    assert triple_left == 0

    # The sound library: one sound per distinct channel, in role order; within a
    # role the preset sounds first, then by bank, kit and channel.
    groups = {}
    order = []
    for rec in channel_records:
        root = rec.get("copyOf") or rec
        if id(root) not in groups:
            groups[id(root)] = [root]
            order.append(root)
        if rec is not root:
            groups[id(root)].append(rec)
    sounds = []
    for role in ROLES:
        with_preset = [p for p in preset_list if p["role"] == role]
        for p in with_preset:
            srcs = [{"preset": p["name"]}] + [{"bank": r["bank"], "kit": r["kit"], "channel": r["channel"]}
                                              for r in groups[id(p["src"])]]
            sounds.append({"role": role, "from": srcs})
        for root in order:
            if root["role"] != role or "preset" in root:
                continue
            sounds.append({"role": role, "from": [{"bank": r["bank"], "kit": r["kit"], "channel": r["channel"]}
                                                  for r in groups[id(root)]]})

    write_documents(pathlib.Path(args.out), banks_out, preset_list, sounds)
    if args.report:
        import report
        report.write(pathlib.Path(args.report), lib, channel_records, ROLES, gate, args.audition, banks_out, KEYS)
    gate.close()


FIRST_KIT_NAMES = ["KICK", "SNARE", "TOM 1", "TOM 2", "TOM 3", "TOM 4"]


def channel_object(params, name):
    obj = {"name": name}
    for k in KEYS:
        if k != "echo_bpm":
            obj[k] = params[k]
    obj["velocity_curve"] = 0
    return obj


def dump(path, doc):
    text = json.dumps(doc, indent=1, ensure_ascii=True)
    path.write_text(text + "\n", encoding="utf-8")


def write_documents(out, banks_out, presets, sounds):
    out.mkdir(parents=True, exist_ok=True)
    files = {"FACTORY": "factory.json", "TECHNO/ELECTRO": "technoelectro.json"}
    for bank, order, kits in banks_out:
        doc = {"format": "Tavo Vivor kit bank", "version": 1, "bank": bank, "order": order, "kits": [
            {"name": kit["name"], "category": kit["category"], "echo_tempo": kit["echo_tempo"],
             "channels": [channel_object(c["params"], c["name"]) for c in kit["channels"]]} for kit in kits]}
        dump(out / files[bank], doc)
    dump(out / "channels.json", {"format": "Tavo Vivor channel presets", "version": 1, "presets": [
        {"name": p["name"], "category": p["category"], "channel": channel_object(p["src"]["params"], p["name"])}
        for p in presets]})
    dump(out / "sounds.json", {"format": "Tavo Vivor sound library", "version": 1, "roles": ROLES,
                               "sounds": sounds})


if __name__ == "__main__":
    main()
