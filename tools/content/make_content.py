#!/usr/bin/env python3
"""Writes the four built-in content documents into resources/content/:
factory.json and technoelectro.json (kit banks), channels.json (channel presets)
and sounds.json (sound library).

The amounts and vocabulary are fixed: FACTORY 200 kits and TECHNO/ELECTRO 76 in
their categories, 51 channel presets, a library of 1,591 sounds in 13 roles that
resolves every entry at its first source. Each channel is a voice template (a set
of parameter values over the table defaults) with changes: the hand-made kits and
presets below come first, the rest are variations of the same templates drawn
from a fixed seed (check_amounts asserts every count). Run it again after changing
a template; the documents are committed as generated.
"""

import json
import pathlib
import random

# The parameter table: key, max, default, in table order (echo_bpm left out, as
# in every channel object).
PARAMS = [
    ("noise_filter_type", 6, 0), ("noise_filter_freq", 50, 25), ("noise_filter_res", 20, 0),
    ("noise_attack", 50, 0), ("noise_atk_mode", 12, 0), ("noise_decay_type", 2, 0),
    ("noise_decay", 50, 25), ("noise_dec_lo", 51, 0), ("dist_amount", 50, 0), ("dist_type", 2, 0),
    ("eq_gain", 48, 24), ("eq_freq", 50, 25), ("echo_feedback", 29, 0), ("echo_amount", 20, 0),
    ("level", 50, 50), ("tone_wave", 39, 26), ("tone_spectra", 99, 50), ("tone_timb_env", 50, 25),
    ("tone_timbre", 50, 0), ("tone_timb_dec", 50, 25), ("tone_punch", 5, 0),
    ("tone_decay_type", 1, 0), ("tone_decay", 50, 25), ("tone_dec_lo", 51, 0),
    ("tone_pitch", 255, 120), ("tone_bend", 100, 50), ("tone_bend_time", 50, 25),
    ("click_level", 50, 0), ("click_type", 35, 0), ("mix", 40, 20), ("mute_group", 1, 0),
    ("noise_filter_env", 100, 50), ("pan", 40, 20),
]
MAX = {k: m for k, m, _ in PARAMS}

# Wave list positions used below.
SINE, SQUARE, RING1, TBRIDGE, FM2, FM4, HARM3, HARM5, TPERC2 = 0, 3, 6, 8, 10, 12, 17, 19, 23
HEAD1, HEAD2, HEAD3, HEAD5, CYM1, CYM2, CYM3 = 26, 27, 28, 30, 35, 36, 37
# Filter types, noise envelope modes, distortion types.
LP12, LP24, BP6, BP12, HP12, HP24 = 0, 1, 2, 3, 4, 5
CLP3 = 6
DRIVE, SH, RING = 0, 1, 2
# Mix: 0 is noise only, 20 both at full, 40 tone only. Pitch: note = value / 2
# (value 120 is middle C); decays: 10 ~ 70 ms, 15 ~ 150 ms, 20 ~ 280 ms, 25 ~ 500 ms.

TEMPLATES = {
    "deep_kick": ("KICK", dict(tone_wave=SINE, tone_pitch=62, tone_bend=80, tone_bend_time=19,
                               tone_decay=23, tone_punch=2, mix=37, noise_filter_freq=16,
                               noise_decay=5, click_level=16, click_type=1, eq_freq=8, eq_gain=29,
                               level=47)),
    "punchy_kick": ("KICK", dict(tone_wave=HEAD1, tone_pitch=70, tone_bend=70, tone_bend_time=14,
                                 tone_decay=18, tone_punch=3, mix=35, noise_filter_freq=22,
                                 noise_decay=5, click_level=22, click_type=2, eq_freq=10,
                                 eq_gain=27, level=48)),
    "studio_snare": ("SNARE", dict(tone_wave=HEAD1, tone_pitch=110, tone_bend=58, tone_bend_time=10,
                                   tone_decay=13, mix=18, noise_filter_type=BP12,
                                   noise_filter_freq=34, noise_filter_res=3, noise_filter_env=56,
                                   noise_decay=16, click_level=14, click_type=10, level=46)),
    "electro_snare": ("SNARE", dict(tone_wave=SINE, tone_pitch=118, tone_bend=64, tone_bend_time=8,
                                    tone_decay=11, mix=16, noise_filter_type=HP12,
                                    noise_filter_freq=32, noise_decay=14, noise_filter_env=60,
                                    level=45)),
    "tom": ("TOM", dict(tone_wave=HEAD2, tone_bend=60, tone_bend_time=16, tone_decay=19, mix=37,
                        noise_filter_freq=20, noise_decay=8, click_level=8, click_type=1, level=44)),
    "closed_hat": ("HAT", dict(tone_wave=CYM1, tone_pitch=200, tone_decay=5, mix=14,
                               noise_filter_type=HP24, noise_filter_freq=42, noise_filter_res=2,
                               noise_decay=6, mute_group=1, level=46, pan=24)),
    "open_hat": ("HAT", dict(tone_wave=CYM1, tone_pitch=200, tone_decay=16, mix=14,
                             noise_filter_type=HP24, noise_filter_freq=41, noise_filter_res=2,
                             noise_decay=20, mute_group=1, level=38, pan=24)),
    "clap": ("CLAP", dict(tone_wave=SINE, tone_decay=4, mix=2, noise_filter_type=BP12,
                          noise_filter_freq=30, noise_filter_res=4, noise_atk_mode=CLP3,
                          noise_attack=20, noise_decay=14, level=44)),
    "rim": ("RIM", dict(tone_wave=TBRIDGE, tone_pitch=150, tone_decay=4, click_level=40,
                        click_type=1, mix=34, noise_filter_type=HP12, noise_filter_freq=40,
                        noise_decay=3, level=46, pan=16)),
    "crash": ("CYMBAL", dict(tone_wave=CYM2, tone_pitch=180, tone_decay=31, mix=16,
                             noise_filter_type=HP12, noise_filter_freq=40, noise_decay=32,
                             level=36, pan=26)),
    "cowbell": ("PERC", dict(tone_wave=SQUARE, tone_pitch=146, tone_decay=10, tone_punch=2,
                             mix=40, level=50, pan=22)),
    "conga": ("PERC", dict(tone_wave=HEAD3, tone_pitch=100, tone_bend=56, tone_bend_time=8,
                           tone_decay=12, click_level=16, click_type=11, mix=38,
                           noise_filter_freq=28, noise_decay=4, level=42)),
    "metal": ("PERC", dict(tone_wave=RING1, tone_pitch=160, tone_spectra=70, tone_decay=15,
                           mix=30, noise_filter_type=BP12, noise_filter_freq=36, noise_decay=9,
                           dist_amount=12, level=40)),
    "zap": ("ZAP", dict(tone_wave=SINE, tone_pitch=150, tone_bend=75, tone_bend_time=20,
                        tone_decay=10, mix=40, level=48)),
    "shaker": ("SHAKER", dict(mix=0, noise_filter_type=HP24, noise_filter_freq=44, noise_attack=8,
                              noise_decay=7, level=36, pan=28)),
    "noise_sweep": ("NOISE", dict(mix=0, noise_filter_type=LP24, noise_filter_freq=30,
                                  noise_filter_res=14, noise_filter_env=80, noise_decay=30,
                                  level=38)),
    "bell": ("BELL", dict(tone_wave=HARM3, tone_pitch=168, tone_decay=30, tone_timbre=20, mix=40,
                          level=38)),
    "fm_echo": ("FX", dict(tone_wave=FM2, tone_pitch=140, tone_spectra=70, tone_decay=26,
                           echo_feedback=12, echo_amount=10, mix=40, level=38)),
}


def channel(template, name=None, **changes):
    """A channel object: all 33 keys in table order, then the velocity curve."""
    _, values = TEMPLATES[template]
    merged = dict(values)
    merged.update(changes)
    obj = {}
    if name:
        obj["name"] = name
    for key, mx, default in PARAMS:
        value = merged.pop(key, default)
        assert 0 <= value <= mx, (template, key, value)
        obj[key] = value
    assert not merged, merged
    obj["velocity_curve"] = 0
    return obj


def role_of(template):
    return TEMPLATES[template][0]


# Kits: (name, category, echo tempo, six (template, channel name, changes)).
FACTORY = [
    ("PUNCHY STUDIO", "Acoustic", 90, [
        ("punchy_kick", "KICK", {}),
        ("studio_snare", "SNARE", {}),
        ("tom", "TOM 1", dict(tone_pitch=104, pan=14)),
        ("tom", "TOM 2", dict(tone_pitch=96, pan=18)),
        ("tom", "TOM 3", dict(tone_pitch=86, pan=22, tone_decay=20)),
        ("tom", "TOM 4", dict(tone_pitch=76, pan=26, tone_decay=21)),
    ]),
    ("DEEP DROP KIT", "Electronic", 90, [
        ("deep_kick", "KICK", {}),
        ("electro_snare", "SNARE", {}),
        ("clap", "CLAP", {}),
        ("closed_hat", "HAT CLOSED", {}),
        ("open_hat", "HAT OPEN", {}),
        ("zap", "ZAP", {}),
    ]),
    ("RUST FACTORY", "Industrial", 90, [
        ("punchy_kick", "KICK", dict(dist_amount=18, dist_type=DRIVE, tone_pitch=66)),
        ("studio_snare", "SNARE", dict(dist_amount=14, dist_type=SH)),
        ("metal", "METAL HIT", {}),
        ("noise_sweep", "NOISE BURST", dict(noise_decay=14, dist_amount=10)),
        ("closed_hat", "HAT", dict(dist_amount=8, dist_type=RING)),
        ("crash", "CYMBAL", dict(tone_decay=26, noise_decay=27)),
    ]),
    ("HAND DRUMS", "Percussion", 90, [
        ("conga", "CONGA HIGH", dict(tone_pitch=108, pan=16)),
        ("conga", "CONGA LOW", dict(tone_pitch=94, pan=24)),
        ("rim", "RIM", {}),
        ("shaker", "SHAKER", {}),
        ("cowbell", "COWBELL", {}),
        ("clap", "CLAP", dict(noise_filter_freq=33, level=40)),
    ]),
    ("SPACE DEBRIS", "Effects", 100, [
        ("deep_kick", "KICK", dict(tone_decay=26, echo_feedback=6, echo_amount=6)),
        ("zap", "ZAP", dict(echo_feedback=10, echo_amount=8)),
        ("noise_sweep", "NOISE SWEEP", {}),
        ("fm_echo", "FX ECHO", {}),
        ("bell", "BELL", dict(echo_feedback=8, echo_amount=6)),
        ("crash", "CYMBAL", {}),
    ]),
    ("GLASS TONES", "Tuned", 90, [
        ("bell", "BELL C", dict(tone_pitch=144, pan=12)),
        ("bell", "BELL D", dict(tone_pitch=148, pan=16)),
        ("bell", "BELL E", dict(tone_pitch=152, pan=20)),
        ("bell", "BELL G", dict(tone_pitch=158, pan=24)),
        ("bell", "BELL A", dict(tone_pitch=162, pan=28)),
        ("deep_kick", "KICK", dict(tone_pitch=72)),
    ]),
]

TECHNO = [
    ("CLEAN MACHINE", "Clean", 90, [
        ("deep_kick", "KICK", dict(tone_decay=20, tone_pitch=66)),
        ("electro_snare", "SNARE", {}),
        ("clap", "CLAP", {}),
        ("closed_hat", "HAT", {}),
        ("open_hat", "HAT OPEN", {}),
        ("rim", "RIM", {}),
    ]),
    ("DIRTY WAREHOUSE", "Distorted", 90, [
        ("deep_kick", "KICK", dict(dist_amount=24, dist_type=DRIVE)),
        ("electro_snare", "SNARE", dict(dist_amount=20, dist_type=DRIVE)),
        ("clap", "CLAP", dict(dist_amount=12, dist_type=SH)),
        ("closed_hat", "HAT", dict(dist_amount=10)),
        ("metal", "PERC", dict(dist_amount=22, dist_type=RING)),
        ("noise_sweep", "NOISE", dict(dist_amount=16)),
    ]),
    ("ACID TONES", "Tuned", 90, [
        ("deep_kick", "KICK", {}),
        ("cowbell", "PERC LOW", dict(tone_pitch=110, tone_decay=14)),
        ("cowbell", "PERC MID", dict(tone_pitch=124, tone_decay=13)),
        ("cowbell", "PERC HIGH", dict(tone_pitch=134, tone_decay=12)),
        ("closed_hat", "HAT", {}),
        ("bell", "BELL", dict(tone_wave=HARM5)),
    ]),
    ("STATIC FIELD", "Effects", 120, [
        ("zap", "ZAP", dict(echo_feedback=14, echo_amount=10)),
        ("noise_sweep", "NOISE", dict(echo_feedback=8, echo_amount=8)),
        ("fm_echo", "FX", {}),
        ("shaker", "SHAKER", dict(echo_feedback=6, echo_amount=6)),
        ("metal", "PERC", dict(tone_wave=FM4)),
        ("deep_kick", "KICK", {}),
    ]),
]

PRESETS = [
    ("DEEP DROP KICK", "Kick", "deep_kick", {}),
    ("PUNCHY KICK", "Kick", "punchy_kick", {}),
    ("STUDIO SNARE", "Snare", "studio_snare", {}),
    ("WIDE CLAP", "Clap", "clap", dict(noise_decay=16)),
    ("TIGHT HAT", "Hats", "closed_hat", dict(noise_decay=5)),
    ("OPEN HAT", "Hats", "open_hat", {}),
    ("FLOOR TOM", "Toms", "tom", dict(tone_pitch=76, tone_decay=21)),
    ("COWBELL", "Percussion", "cowbell", {}),
]

ROLES = ["KICK", "SNARE", "CLAP", "HAT", "CYMBAL", "TOM", "RIM", "PERC", "BELL", "ZAP", "SHAKER",
         "NOISE", "FX"]


def check_name(name, longest):
    assert 2 <= len(name) <= longest and name == name.upper(), name
    assert all(c.isalnum() or c in " -" for c in name), name


def bank_document(bank, order, kits):
    names = set()
    out = []
    for name, category, tempo, channels in kits:
        check_name(name, 16)
        assert name not in names, name
        names.add(name)
        assert len(channels) == 6
        objs = []
        for template, cname, changes in channels:
            check_name(cname, 15)
            objs.append(channel(template, cname, **changes))
        out.append({"name": name, "category": category, "echo_tempo": tempo, "channels": objs})
    return {"format": "Tavo Vivor kit bank", "version": 1, "bank": bank, "order": order, "kits": out}


def presets_document(presets):
    out = []
    for name, category, template, changes in presets:
        check_name(name, 15)
        out.append({"name": name, "category": category,
                    "channel": channel(template, name, **changes)})
    return {"format": "Tavo Vivor channel presets", "version": 1, "presets": out}



# ---------------------------------------------------------------------------
# The full amounts. The hand-made kits and presets above come first in their
# categories; the rest are variations of the same voice templates, drawn from a
# fixed seed so that every run writes the same documents.

FACTORY_CATEGORIES = [("Acoustic", 25), ("Electronic", 50), ("Industrial", 29), ("Percussion", 13),
                      ("Effects", 33), ("Tuned", 50)]
TECHNO_CATEGORIES = [("Clean", 15), ("Distorted", 48), ("Tuned", 11), ("Effects", 2)]
PRESET_CATEGORIES = [("Kick", 8), ("Snare", 8), ("Clap", 8), ("Hats", 10), ("Toms", 8), ("Percussion", 9)]
# Sounds per role, and how many of them name a preset first (the rest a kit channel).
ROLE_SOUNDS = {"PERC": 337, "TOM": 274, "KICK": 242, "SNARE": 207, "HAT": 162, "BELL": 76, "CLAP": 63,
               "NOISE": 62, "CYMBAL": 61, "RIM": 42, "ZAP": 32, "SHAKER": 24, "FX": 9}
PRESET_ROLE = {"Kick": "KICK", "Snare": "SNARE", "Clap": "CLAP", "Hats": "HAT", "Toms": "TOM",
               "Percussion": "PERC"}
TWO_SOURCE_SOUNDS, THREE_SOURCE_SOUNDS = 105, 4

# Six channels per kit: (template, channel name). A category cycles through its
# layouts kit by kit. Numbered names ("TOM 1") are numbered per kit.
LAYOUTS = {
    "Acoustic": [
        [("punchy_kick", "KICK"), ("studio_snare", "SNARE"), ("tom", "TOM"), ("tom", "TOM"),
         ("tom", "TOM"), ("crash", "CYMBAL")],
        [("punchy_kick", "KICK"), ("studio_snare", "SNARE"), ("tom", "TOM"), ("tom", "TOM"),
         ("closed_hat", "HAT"), ("crash", "CYMBAL")],
        [("punchy_kick", "KICK"), ("studio_snare", "SNARE"), ("tom", "TOM"), ("tom", "TOM"),
         ("tom", "TOM"), ("closed_hat", "HAT")],
        [("punchy_kick", "KICK"), ("studio_snare", "SNARE"), ("rim", "RIM"), ("tom", "TOM"),
         ("tom", "TOM"), ("tom", "TOM")],
    ],
    "Electronic": [
        [("deep_kick", "KICK"), ("electro_snare", "SNARE"), ("clap", "CLAP"),
         ("closed_hat", "HAT CLOSED"), ("shaker", "SHAKER"), ("tom", "TOM")],
        [("punchy_kick", "KICK"), ("electro_snare", "SNARE"), ("rim", "RIM"),
         ("closed_hat", "HAT"), ("conga", "PERC"), ("tom", "TOM LOW")],
        [("deep_kick", "KICK"), ("electro_snare", "SNARE"), ("closed_hat", "HAT CLOSED"),
         ("open_hat", "HAT OPEN"), ("cowbell", "COWBELL"), ("metal", "PERC")],
        [("deep_kick", "KICK"), ("studio_snare", "SNARE"), ("electro_snare", "SNARE 2"),
         ("tom", "TOM HIGH"), ("tom", "TOM LOW"), ("conga", "PERC")],
    ],
    "Industrial": [
        [("punchy_kick", "KICK"), ("studio_snare", "SNARE"), ("metal", "METAL HIT"),
         ("noise_sweep", "NOISE BURST"), ("closed_hat", "HAT"), ("metal", "CLANG")],
        [("deep_kick", "KICK"), ("electro_snare", "SNARE"), ("metal", "METAL HIT"),
         ("tom", "TOM"), ("crash", "CYMBAL"), ("metal", "ANVIL")],
        [("punchy_kick", "KICK"), ("studio_snare", "SNARE"), ("metal", "PIPE"),
         ("tom", "TOM"), ("closed_hat", "HAT"), ("noise_sweep", "STEAM")],
    ],
    "Percussion": [
        [("conga", "CONGA HIGH"), ("conga", "CONGA LOW"), ("rim", "RIM"), ("shaker", "SHAKER"),
         ("cowbell", "COWBELL"), ("tom", "TOM")],
        [("conga", "BONGO HIGH"), ("conga", "BONGO LOW"), ("cowbell", "BLOCK"), ("metal", "AGOGO"),
         ("conga", "PERC"), ("clap", "CLAP")],
        [("punchy_kick", "KICK"), ("conga", "CONGA"), ("shaker", "SHAKER"), ("tom", "TOM"),
         ("cowbell", "COWBELL"), ("conga", "PERC")],
    ],
    "Effects": [
        [("deep_kick", "KICK"), ("zap", "ZAP"), ("noise_sweep", "NOISE SWEEP"), ("metal", "PERC"),
         ("bell", "BELL"), ("crash", "CYMBAL")],
        [("deep_kick", "KICK"), ("bell", "BELL"), ("noise_sweep", "NOISE"),
         ("fm_echo", "FX"), ("metal", "PERC"), ("crash", "CYMBAL")],
        [("punchy_kick", "KICK"), ("zap", "ZAP"), ("noise_sweep", "RISER"), ("conga", "PERC"),
         ("tom", "TOM"), ("closed_hat", "HAT")],
    ],
    "Tuned": [
        [("bell", "BELL"), ("bell", "BELL"), ("bell", "BELL"), ("cowbell", "PERC"),
         ("tom", "TOM"), ("crash", "CYMBAL")],
        [("tom", "TOM"), ("tom", "TOM"), ("tom", "TOM"), ("cowbell", "PERC"),
         ("cowbell", "PERC"), ("deep_kick", "KICK")],
        [("conga", "PERC"), ("conga", "PERC"), ("cowbell", "PERC"), ("tom", "TOM"),
         ("studio_snare", "SNARE"), ("punchy_kick", "KICK")],
        [("metal", "PERC"), ("cowbell", "PERC"), ("tom", "TOM"), ("bell", "BELL"),
         ("electro_snare", "SNARE"), ("deep_kick", "KICK")],
    ],
    "Clean": [
        [("deep_kick", "KICK"), ("electro_snare", "SNARE"), ("clap", "CLAP"), ("closed_hat", "HAT"),
         ("open_hat", "HAT OPEN"), ("rim", "RIM")],
        [("deep_kick", "KICK"), ("electro_snare", "SNARE"), ("clap", "CLAP"), ("closed_hat", "HAT"),
         ("shaker", "SHAKER"), ("cowbell", "PERC")],
    ],
    "Distorted": [
        [("deep_kick", "KICK"), ("electro_snare", "SNARE"), ("clap", "CLAP"), ("closed_hat", "HAT"),
         ("metal", "PERC"), ("noise_sweep", "NOISE")],
        [("punchy_kick", "KICK"), ("studio_snare", "SNARE"), ("closed_hat", "HAT"), ("tom", "TOM"),
         ("metal", "PERC"), ("crash", "CYMBAL")],
        [("deep_kick", "KICK"), ("electro_snare", "SNARE"), ("tom", "TOM"), ("closed_hat", "HAT"),
         ("conga", "PERC"), ("rim", "RIM")],
        [("punchy_kick", "KICK"), ("electro_snare", "SNARE"), ("clap", "CLAP"), ("tom", "TOM"),
         ("metal", "PERC"), ("zap", "ZAP")],
    ],
    "TE Tuned": [
        [("deep_kick", "KICK"), ("cowbell", "PERC LOW"), ("cowbell", "PERC MID"),
         ("cowbell", "PERC HIGH"), ("closed_hat", "HAT"), ("bell", "BELL")],
    ],
    "TE Effects": [
        [("zap", "ZAP"), ("noise_sweep", "NOISE"), ("fm_echo", "FX"), ("shaker", "SHAKER"),
         ("metal", "PERC"), ("deep_kick", "KICK")],
    ],
}

# Kit names: a word of the category's list and a word of the shared list.
KIT_WORDS = {
    "Acoustic": ["OAK", "MAPLE", "BIRCH", "WALNUT", "CEDAR", "ASH", "ROSE", "PINE", "ELM",
                 "TEAK", "CHERRY", "WARM", "DRY", "LIVE", "SOFT", "ROUND"],
    "Electronic": ["NEON", "PULSE", "VOLT", "CIRCUIT", "SIGNAL", "GRID", "DIODE", "LASER", "CHROME",
                   "ORBIT", "VECTOR", "PIXEL", "SYNTH", "MATRIX", "BINARY", "QUARTZ"],
    "Industrial": ["RUST", "IRON", "STEEL", "FORGE", "FOUNDRY", "SMOKE", "GRIND", "PISTON", "RIVET",
                   "SCRAP", "BOLT", "CHAIN", "FURNACE", "BOILER", "LATHE", "CRANE"],
    "Percussion": ["HAND", "SKIN", "WOOD", "GOURD", "CANE", "CLAY", "REED", "BAMBOO", "SHELL",
                   "STONE", "DRIFT", "PALM"],
    "Effects": ["SPACE", "VOID", "COMET", "NEBULA", "PLASMA", "STATIC", "PHASE", "ECHO", "WARP",
                "DRONE", "FLUX", "ION", "QUASAR", "RADAR", "SONAR", "GLITCH"],
    "Tuned": ["GLASS", "CRYSTAL", "SILVER", "GOLDEN", "AMBER", "IVORY", "JADE", "OPAL", "PEARL",
              "COPPER", "BRASS", "TIN", "ZINC", "COBALT", "INDIGO", "CORAL"],
    "Clean": ["CLEAN", "CLEAR", "PURE", "BRIGHT", "SHARP", "CRISP", "FRESH", "TIDY"],
    "Distorted": ["DIRTY", "BROKEN", "CRUSHED", "BURNT", "FUZZ", "GRIT", "SCORCHED", "FRIED",
                  "TORN", "RAW", "HARSH", "ROUGH", "MANGLED", "BLOWN", "SMASHED", "WARPED"],
    "TE Tuned": ["ACID", "MELODIC", "TONAL", "MODAL", "KEYED", "PITCHED"],
    "TE Effects": ["STATIC", "SIGNAL", "VAPOR"],
}
KIT_NOUNS = ["KIT", "ROOM", "STUDIO", "CLUB", "STAGE", "HALL", "BOX", "LAB", "YARD", "ZONE", "BEAT",
             "WORKS", "DEPOT", "FIELD", "TONES", "DRUMS", "MACHINE", "ENGINE", "SET", "LINE"]

TONAL = ("tone_pitch",)
BELL_STEPS = [0, 4, 8, 14, 18, 24]  # C D E G A C, in half-semitone steps of tone_pitch
NOTE_NAMES = ["C", "D", "E", "G", "A", "C2"]


def clamp(value, low, high):
    return max(low, min(high, value))


def vary(template, category, rng, shift):
    """Per-kit changes of a template: a kit-wide pitch shift, small decay and
    level changes, the category's colour (drive, echo)."""
    _, values = TEMPLATES[template]
    base = lambda key: values.get(key, dict((k, d) for k, _, d in PARAMS)[key])
    changes = {}
    if template not in ("shaker", "noise_sweep", "clap"):
        changes["tone_pitch"] = clamp(base("tone_pitch") + shift + rng.randint(-3, 3), 30, 230)
        changes["tone_decay"] = clamp(base("tone_decay") + rng.randint(-2, 2), 3, 40)
    # Closed hats are short and quiet already: they only grow a little.
    low = 0 if template == "closed_hat" else -2
    changes["noise_decay"] = clamp(base("noise_decay") + rng.randint(low, 2), 2, 40)
    changes["level"] = clamp(base("level") + rng.randint(low, 2 if low == 0 else 1), 30, 50)
    changes["eq_gain"] = clamp(base("eq_gain") + rng.randint(-2, 2), 18, 32)
    if category in ("Distorted", "Industrial"):
        changes["dist_amount"] = clamp(base("dist_amount") + rng.randint(8, 22), 0, 30)
        changes["dist_type"] = rng.choice([DRIVE, DRIVE, SH, RING])
    if category in ("Effects", "TE Effects") and template in ("zap", "bell", "metal", "noise_sweep"):
        changes["echo_feedback"] = rng.randint(4, 12)
        changes["echo_amount"] = rng.randint(4, 10)
    return changes


def generated_kits(category, count, taken, rng, first_layout=0):
    """count kits of a category, named uniquely (names in `taken` are used)."""
    layouts = LAYOUTS[category]
    words = KIT_WORDS[category]
    names = [f"{w} {n}" for n in KIT_NOUNS for w in words]
    rng.shuffle(names)
    shown = "Tuned" if category == "TE Tuned" else "Effects" if category == "TE Effects" else category
    kits = []
    for index in range(count):
        name = next(n for n in names if n not in taken and len(n) <= 16)
        taken.add(name)
        layout = layouts[(first_layout + index) % len(layouts)]
        shift = rng.randint(-8, 8)
        tempo = 90
        if shown == "Effects":
            tempo = 570 if index == 19 else [100, 120, 90, 140, 180, 110, 240, 90, 160, 90][index % 10]
        numbers = {}
        channels = []
        bell = 0
        base_pitch = rng.randint(130, 160)
        pan_steps = [10, 14, 18, 22, 26, 30]
        for slot, (template, cname) in enumerate(layout):
            changes = vary(template, shown, rng, shift)
            if template == "bell" and shown == "Tuned":
                changes["tone_pitch"] = base_pitch + BELL_STEPS[bell]
                cname = f"BELL {NOTE_NAMES[bell]}"
                bell += 1
            same = [c for _, c in layout].count(cname)
            if same > 1:
                numbers[cname] = numbers.get(cname, 0) + 1
                if cname == "TOM":
                    # Toms from high to low.
                    changes["tone_pitch"] = clamp(112 - 10 * (numbers[cname] - 1) + shift, 40, 200)
                cname = f"{cname} {numbers[cname]}"
            if template in ("tom", "conga", "bell", "cowbell", "metal") or same > 1:
                changes["pan"] = pan_steps[slot]
            channels.append((template, cname, changes))
        kits.append((name, shown, tempo, channels))
    return kits


def full_bank(hand, categories, rng, mapping=None):
    taken = {name for name, _, _, _ in hand}
    kits = []
    for category, count in categories:
        shown = category
        mine = [k for k in hand if k[1] == shown]
        source = (mapping or {}).get(category, category)
        kits += mine + generated_kits(source, count - len(mine), taken, rng, len(mine))
    return kits


PRESET_NAMES = {
    "Kick": ["SUB KICK", "CLUB KICK", "ROUND KICK", "TIGHT KICK", "BOOM KICK", "DRIVE KICK"],
    "Snare": ["CRACK SNARE", "ELECTRO SNARE", "HIGH SNARE", "LOW SNARE", "DRY SNARE",
              "RING SNARE", "DRIVE SNARE"],
    "Clap": ["DRY CLAP", "ROOM CLAP", "TIGHT CLAP", "BRIGHT CLAP", "DARK CLAP", "LONG CLAP",
             "DRIVE CLAP"],
    "Hats": ["CLOSED HAT", "PEDAL HAT", "HALF HAT", "LONG HAT", "DARK HAT", "BRIGHT HAT",
             "DRIVE HAT", "WIDE HAT"],
    "Toms": ["HIGH TOM", "MID TOM", "LOW TOM", "RACK TOM", "DEEP TOM", "ELECTRO TOM", "SHORT TOM"],
    "Percussion": ["CONGA", "BONGO", "RIM SHOT", "METAL HIT", "BLOCK", "AGOGO", "SHAKE PERC",
                   "TUNED PERC"],
}
PRESET_TEMPLATES = {"Kick": ["deep_kick", "punchy_kick"], "Snare": ["studio_snare", "electro_snare"],
                    "Clap": ["clap"], "Hats": ["closed_hat", "open_hat"], "Toms": ["tom"],
                    "Percussion": ["conga", "conga", "rim", "metal", "cowbell", "metal", "conga",
                                   "cowbell"]}


def full_presets(rng):
    presets = []
    for category, count in PRESET_CATEGORIES:
        mine = [p for p in PRESETS if p[1] == category]
        extra = []
        for i, name in enumerate(PRESET_NAMES[category][:count - len(mine)]):
            templates = PRESET_TEMPLATES[category]
            template = templates[i % len(templates)]
            changes = vary(template, "Distorted" if name.startswith("DRIVE") else category, rng,
                           rng.randint(-10, 10))
            changes["pan"] = 20
            extra.append((name, category, template, changes))
        presets += mine + extra
        assert len(mine) + len(extra) == count, category
    return presets


def sounds_document(factory, techno, presets):
    """The library: per role in role order, the role's presets, then kit channels
    of that role in bank, kit and channel order; some sounds name a second (a few
    a third) kit channel of the same role to fall back on."""
    by_role = {r: [] for r in ROLES}
    for bank, kits in (("FACTORY", factory), ("TECHNO/ELECTRO", techno)):
        for kit, _, _, channels in kits:
            for i, (template, _, _) in enumerate(channels):
                by_role[role_of(template)].append({"bank": bank, "kit": kit, "channel": i + 1})
    preset_role = {name: PRESET_ROLE[category] for name, category, _, _ in presets}
    sounds = []
    fallbacks = 0
    threes = 0
    for role in ROLES:
        wanted = ROLE_SOUNDS[role]
        mine = [[{"preset": name}] for name, _, _, _ in presets if preset_role[name] == role]
        pool = by_role[role]
        need = wanted - len(mine)
        assert len(pool) >= need, (role, len(pool), need)
        chosen = [[source] for source in pool[:need]]
        spare = pool[need:] or pool
        entries = mine + chosen
        if role == "KICK":
            # The first sound: the deep kick preset, then three FACTORY kit channels.
            entries[0] = [{"preset": "DEEP DROP KICK"},
                          {"bank": "FACTORY", "kit": "DEEP DROP KIT", "channel": 1},
                          {"bank": "FACTORY", "kit": "PUNCHY STUDIO", "channel": 1},
                          {"bank": "FACTORY", "kit": "SPACE DEBRIS", "channel": 1}]
        sounds += [(role, e) for e in entries]
    # Second and third sources, spread over the kit-channel sounds.
    kit_sounds = [i for i, (_, e) in enumerate(sounds) if len(e) == 1 and "bank" in e[0]]
    step = len(kit_sounds) // (TWO_SOURCE_SOUNDS + THREE_SOURCE_SOUNDS)
    picked = kit_sounds[::step][:TWO_SOURCE_SOUNDS + THREE_SOURCE_SOUNDS]
    for n, i in enumerate(picked):
        role, entry = sounds[i]
        others = [s for s in by_role[role] if s != entry[0]]
        extra = 2 if n < THREE_SOURCE_SOUNDS else 1
        entry += [others[(n * 7 + k * 13) % len(others)] for k in range(extra)]
    return {"format": "Tavo Vivor sound library", "version": 1, "roles": ROLES,
            "sounds": [{"role": role, "from": sources} for role, sources in sounds]}


def check_amounts(factory, techno, presets, library):
    for kits, categories in ((factory, FACTORY_CATEGORIES), (techno, TECHNO_CATEGORIES)):
        seen = []
        for _, category, _, _ in kits:
            if category not in seen:
                seen.append(category)
        assert seen == [c for c, _ in categories], seen
        for category, count in categories:
            assert sum(1 for k in kits if k[1] == category) == count, category
    assert [p[1] for p in presets] == [c for c, n in PRESET_CATEGORIES for _ in range(n)]
    sounds = library["sounds"]
    assert len(sounds) == sum(ROLE_SOUNDS.values()) == 1591
    for role, count in ROLE_SOUNDS.items():
        assert sum(1 for s in sounds if s["role"] == role) == count, role
    assert sum(1 for s in sounds if "preset" in s["from"][0]) == 51
    lengths = [len(s["from"]) for s in sounds]
    assert (lengths.count(1), lengths.count(2), lengths.count(3), lengths.count(4)) == (1481, 105, 4, 1)


def write(path, doc):
    text = json.dumps(doc, indent=2, ensure_ascii=False) + "\n"
    path.write_text(text, encoding="utf-8")


def main():
    rng = random.Random(3344)
    factory = full_bank(FACTORY, FACTORY_CATEGORIES, rng)
    techno = full_bank(TECHNO, TECHNO_CATEGORIES, rng, {"Tuned": "TE Tuned", "Effects": "TE Effects"})
    presets = full_presets(rng)
    library = sounds_document(factory, techno, presets)
    check_amounts(factory, techno, presets, library)
    out = pathlib.Path(__file__).resolve().parents[2] / "resources" / "content"
    out.mkdir(parents=True, exist_ok=True)
    write(out / "factory.json", bank_document("FACTORY", 1, factory))
    write(out / "technoelectro.json", bank_document("TECHNO/ELECTRO", 2, techno))
    write(out / "channels.json", presets_document(presets))
    write(out / "sounds.json", library)


if __name__ == "__main__":
    main()
