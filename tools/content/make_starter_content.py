#!/usr/bin/env python3
"""Writes the four built-in content documents into resources/content/:
factory.json and technoelectro.json (kit banks), channels.json (channel presets)
and sounds.json (sound library).

This is the small starter set: a handful of kits per bank, a few presets and a
sound library that resolves every entry at its first source. Each channel is a
voice template (a set of parameter values over the table defaults) with a few
per-kit changes. Run it again after changing a template; the documents are
committed as generated.
"""

import json
import pathlib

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


def presets_document():
    out = []
    for name, category, template, changes in PRESETS:
        check_name(name, 15)
        out.append({"name": name, "category": category,
                    "channel": channel(template, name, **changes)})
    return {"format": "Tavo Vivor channel presets", "version": 1, "presets": out}


def sounds_document():
    sounds = []
    # The first sound: the deep kick preset, then three FACTORY kit channels.
    sounds.append(("KICK", [{"preset": "DEEP DROP KICK"},
                            {"bank": "FACTORY", "kit": "DEEP DROP KIT", "channel": 1},
                            {"bank": "FACTORY", "kit": "PUNCHY STUDIO", "channel": 1},
                            {"bank": "FACTORY", "kit": "SPACE DEBRIS", "channel": 1}]))
    for name, _, template, _ in PRESETS[1:]:
        sounds.append((role_of(template), [{"preset": name}]))
    for bank, kits in (("FACTORY", FACTORY), ("TECHNO/ELECTRO", TECHNO)):
        for kit, _, _, channels in kits:
            for i, (template, _, _) in enumerate(channels):
                source = {"bank": bank, "kit": kit, "channel": i + 1}
                sounds.append((role_of(template), [source]))
    # A fallback for one sound: should its kit go, the same voice in the other bank.
    sounds.append(("RIM", [{"bank": "FACTORY", "kit": "HAND DRUMS", "channel": 3},
                           {"bank": "TECHNO/ELECTRO", "kit": "CLEAN MACHINE", "channel": 6}]))
    # Library order: by role, then in the order above.
    ordered = sorted(enumerate(sounds), key=lambda e: (ROLES.index(e[1][0]), e[0]))
    return {"format": "Tavo Vivor sound library", "version": 1, "roles": ROLES,
            "sounds": [{"role": role, "from": sources} for _, (role, sources) in ordered]}


def write(path, doc):
    text = json.dumps(doc, indent=2, ensure_ascii=False) + "\n"
    path.write_text(text, encoding="utf-8")


def main():
    out = pathlib.Path(__file__).resolve().parents[2] / "resources" / "content"
    out.mkdir(parents=True, exist_ok=True)
    write(out / "factory.json", bank_document("FACTORY", 1, FACTORY))
    write(out / "technoelectro.json", bank_document("TECHNO/ELECTRO", 2, TECHNO))
    write(out / "channels.json", presets_document())
    write(out / "sounds.json", sounds_document())


if __name__ == "__main__":
    main()
