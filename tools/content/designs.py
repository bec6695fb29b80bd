"""Sound designs per role: how each kind of drum sound is made from the channel
parameters, as value ranges and couplings. Every function takes a random.Random
and a context dict (kit-wide choices: distortion, tuning, echo) and returns the
changed values over the table defaults, plus a kind word for the name."""

# Wave list positions.
SINE, TRI, SAW, SQUARE, HPSQ, PULSE, RING1, RING2, TBRIDGE = 0, 1, 2, 3, 4, 5, 6, 7, 8
FM = [9, 10, 11, 12, 13, 14]
HARM = [15, 16, 17, 18, 19, 20, 21]
TPERC = [22, 23, 24, 25]
HEADS = [26, 27, 28, 29, 30, 31, 32, 33, 34, 38, 39]
CYM1, CYM2, CYM3 = 35, 36, 37
# Noise filter types, envelope modes, decay types, distortion types.
LP12, LP24, BP6, BP12, HP12, HP24, HPHC = 0, 1, 2, 3, 4, 5, 6
AD, LFO1, LFO2, LFO3 = 0, 1, 2, 3
CLAP_MODES = list(range(4, 13))
EXP, LIN, GATE = 0, 1, 2
DRIVE, SH, RINGMOD = 0, 1, 2
# Click types: 0..8 filtered noise, 9..17 pulses, 18..26 high-passed pulses, 27..35 chirps.
NOISE_CLICKS = list(range(0, 9))
PULSE_CLICKS = list(range(9, 18))
HP_CLICKS = list(range(18, 27))
CHIRPS = list(range(27, 36))


def r(rng, lo, hi):
    return rng.randint(lo, hi)


def eq(rng, v, lo_freq, hi_freq, lo_gain, hi_gain):
    v["eq_freq"] = r(rng, lo_freq, hi_freq)
    v["eq_gain"] = r(rng, lo_gain, hi_gain)


def dirt(rng, v, ctx, strength=1.0):
    """Kit-wide distortion of Industrial and Distorted kits."""
    d = ctx.get("dist")
    if not d:
        return
    kind, lo, hi = d
    v["dist_type"] = kind
    v["dist_amount"] = max(1, int(r(rng, lo, hi) * strength))


def echo(rng, v, ctx):
    e = ctx.get("echo")
    if e:
        v["echo_feedback"] = r(rng, e[0], e[1])
        v["echo_amount"] = r(rng, e[2], e[3])


def kick(rng, ctx):
    kind = ctx.get("kind") or rng.choice(["DEEP", "PUNCH", "TIGHT", "BOOM", "HARD", "SUB"])
    v = {}
    v["tone_wave"] = rng.choice([SINE, SINE, SINE, TRI] + HEADS[:5])
    pitch = {"DEEP": (54, 64), "PUNCH": (60, 72), "TIGHT": (64, 78), "BOOM": (50, 60), "HARD": (60, 74),
             "SUB": (48, 56)}[kind]
    v["tone_pitch"] = r(rng, *pitch)
    v["tone_bend"] = r(rng, 66, 92)
    v["tone_bend_time"] = r(rng, 10, 20) if kind != "TIGHT" else r(rng, 8, 15)
    dec = {"DEEP": (20, 25), "PUNCH": (16, 21), "TIGHT": (12, 16), "BOOM": (24, 29), "HARD": (15, 20),
           "SUB": (25, 30)}[kind]
    v["tone_decay"] = r(rng, *dec)
    v["tone_decay_type"] = 1 if rng.random() < 0.2 else 0
    v["tone_punch"] = rng.choice([0, 0, 1, 2, 3])
    v["tone_spectra"] = r(rng, 30, 70)
    v["tone_timbre"] = r(rng, 0, 20)
    v["mix"] = r(rng, 33, 40)
    v["noise_filter_type"] = rng.choice([LP12, LP24, BP6])
    v["noise_filter_freq"] = r(rng, 12, 30)
    v["noise_decay"] = r(rng, 2, 7)
    v["noise_filter_env"] = r(rng, 50, 70)
    if kind in ("PUNCH", "HARD", "TIGHT") or rng.random() < 0.4:
        v["click_level"] = r(rng, 8, 30)
        v["click_type"] = rng.choice(PULSE_CLICKS + NOISE_CLICKS[:3] + HP_CLICKS[:4])
    eq(rng, v, 3, 12, 24, 31)
    dirt(rng, v, ctx, 0.8)
    return v, kind


def snare(rng, ctx):
    kind = ctx.get("kind") or rng.choice(["TIGHT", "FAT", "CRACK", "BRUSH", "SNAP", "ROOM"])
    v = {}
    v["tone_wave"] = rng.choice([SINE, TRI] + HEADS[:6])
    v["tone_pitch"] = r(rng, 100, 128)
    v["tone_bend"] = r(rng, 52, 66)
    v["tone_bend_time"] = r(rng, 5, 13)
    v["tone_decay"] = r(rng, 8, 15)
    v["tone_punch"] = rng.choice([0, 0, 1, 2])
    v["mix"] = {"FAT": r(rng, 18, 26), "BRUSH": r(rng, 2, 10)}.get(kind, r(rng, 10, 22))
    v["noise_filter_type"] = rng.choice([BP12, HP12, LP12, BP6, HP24])
    v["noise_filter_freq"] = r(rng, 30, 44) if kind != "FAT" else r(rng, 26, 38)
    v["noise_filter_res"] = r(rng, 0, 6)
    v["noise_filter_env"] = r(rng, 44, 70)
    v["noise_decay"] = {"TIGHT": r(rng, 10, 15), "ROOM": r(rng, 18, 23), "FAT": r(rng, 15, 21),
                        "BRUSH": r(rng, 14, 20)}.get(kind, r(rng, 12, 18))
    v["noise_decay_type"] = rng.choice([EXP, EXP, LIN])
    if kind == "BRUSH":
        v["noise_attack"] = r(rng, 2, 8)
    if kind in ("CRACK", "SNAP", "TIGHT") or rng.random() < 0.3:
        v["click_level"] = r(rng, 10, 30)
        v["click_type"] = rng.choice(PULSE_CLICKS + HP_CLICKS + NOISE_CLICKS[3:])
    eq(rng, v, 18, 40, 22, 30)
    dirt(rng, v, ctx)
    return v, kind


def clap(rng, ctx):
    kind = ctx.get("kind") or rng.choice(["WIDE", "TIGHT", "ROOM", "SNAP"])
    v = {}
    v["tone_wave"] = SINE
    v["tone_pitch"] = r(rng, 110, 140)
    v["tone_decay"] = r(rng, 2, 6)
    v["mix"] = r(rng, 0, 5)
    v["noise_filter_type"] = rng.choice([BP12, BP12, BP6, HP12])
    v["noise_filter_freq"] = r(rng, 28, 38)
    v["noise_filter_res"] = r(rng, 1, 8)
    v["noise_filter_env"] = r(rng, 45, 62)
    v["noise_atk_mode"] = rng.choice(CLAP_MODES)
    v["noise_attack"] = r(rng, 10, 32)
    v["noise_decay"] = {"TIGHT": r(rng, 10, 14), "ROOM": r(rng, 18, 23)}.get(kind, r(rng, 13, 19))
    eq(rng, v, 22, 38, 22, 29)
    dirt(rng, v, ctx)
    return v, kind


def hat(rng, ctx):
    kind = ctx.get("kind") or rng.choice(["CLOSED", "CLOSED", "OPEN", "PEDAL"])
    base = ctx.get("hatBase")
    v = dict(base) if base else {}
    if not base:
        metallic = rng.random() < 0.6
        v["tone_wave"] = rng.choice([CYM1, CYM2, CYM3, RING1, RING2]) if metallic else SINE
        v["tone_pitch"] = r(rng, 190, 235)
        v["tone_spectra"] = r(rng, 20, 90)
        v["tone_timbre"] = r(rng, 0, 40)
        v["mix"] = r(rng, 6, 18) if metallic else 0
        v["noise_filter_type"] = rng.choice([HP24, HP12, HPHC, BP12])
        v["noise_filter_freq"] = r(rng, 40, 48)
        v["noise_filter_res"] = r(rng, 0, 6)
        v["noise_filter_env"] = r(rng, 45, 60)
        eq(rng, v, 36, 48, 22, 30)
        dirt(rng, v, ctx, 0.5)
    if kind == "CLOSED":
        v["noise_decay"] = r(rng, 3, 9)
        v["tone_decay"] = r(rng, 3, 9)
    elif kind == "PEDAL":
        v["noise_decay"] = r(rng, 8, 12)
        v["tone_decay"] = r(rng, 6, 11)
        v["noise_attack"] = r(rng, 2, 6)
    else:
        v["noise_decay"] = r(rng, 16, 24)
        v["tone_decay"] = r(rng, 14, 24)
    if ctx.get("choke"):
        v["mute_group"] = 1
    return v, kind


def cymbal(rng, ctx):
    kind = ctx.get("kind") or rng.choice(["CRASH", "CRASH", "RIDE", "SPLASH", "CHINA"])
    v = {}
    v["tone_wave"] = rng.choice([CYM1, CYM2, CYM3])
    v["tone_pitch"] = r(rng, 170, 230)
    v["tone_spectra"] = r(rng, 20, 95)
    v["tone_timbre"] = r(rng, 0, 45)
    v["mix"] = {"RIDE": r(rng, 20, 30)}.get(kind, r(rng, 8, 22))
    v["noise_filter_type"] = rng.choice([HP12, HP24, HPHC])
    v["noise_filter_freq"] = r(rng, 36, 46)
    v["noise_filter_res"] = r(rng, 0, 5)
    dec = {"CRASH": (29, 36), "RIDE": (30, 36), "SPLASH": (25, 29), "CHINA": (28, 33)}[kind]
    v["noise_decay"] = r(rng, *dec)
    v["tone_decay"] = r(rng, *dec)
    if kind == "CHINA":
        v["dist_type"] = RINGMOD
        v["dist_amount"] = r(rng, 5, 20)
    eq(rng, v, 34, 46, 22, 30)
    dirt(rng, v, ctx, 0.5)
    return v, kind


def tom(rng, ctx):
    kind = ctx.get("kind") or rng.choice(["HI", "MID", "LO", "FLOOR"])
    base = ctx.get("tomBase")
    v = dict(base) if base else {}
    if not base:
        v["tone_wave"] = rng.choice([SINE, TRI] + HEADS)
        v["tone_bend"] = r(rng, 53, 70)
        v["tone_bend_time"] = r(rng, 12, 20)
        v["tone_spectra"] = r(rng, 30, 70)
        v["tone_timbre"] = r(rng, 0, 25)
        v["tone_punch"] = rng.choice([0, 0, 1, 2])
        v["mix"] = r(rng, 33, 40)
        v["noise_filter_type"] = rng.choice([LP12, BP6, LP24])
        v["noise_filter_freq"] = r(rng, 16, 30)
        v["noise_decay"] = r(rng, 4, 10)
        if rng.random() < 0.5:
            v["click_level"] = r(rng, 4, 18)
            v["click_type"] = rng.choice(PULSE_CLICKS + NOISE_CLICKS)
        eq(rng, v, 8, 24, 23, 29)
        dirt(rng, v, ctx, 0.6)
        v["tone_decay"] = r(rng, 17, 23)
    pitch = ctx.get("pitch")
    if pitch is None:
        pitch = {"HI": r(rng, 98, 112), "MID": r(rng, 88, 100), "LO": r(rng, 78, 90), "FLOOR": r(rng, 68, 80)}[kind]
    v["tone_pitch"] = pitch
    if base and "decayStep" in ctx:
        v["tone_decay"] = min(30, base.get("tone_decay", 20) + ctx["decayStep"])
    return v, kind


def rim(rng, ctx):
    kind = ctx.get("kind") or rng.choice(["SHOT", "CLICK", "STICK"])
    v = {}
    v["tone_wave"] = rng.choice([TBRIDGE, HPSQ, SQUARE, PULSE] + TPERC)
    v["tone_pitch"] = r(rng, 140, 178)
    v["tone_decay"] = r(rng, 2, 7)
    v["click_level"] = r(rng, 25, 45)
    v["click_type"] = rng.choice(PULSE_CLICKS + HP_CLICKS)
    v["mix"] = r(rng, 26, 38)
    v["noise_filter_type"] = rng.choice([HP12, BP12])
    v["noise_filter_freq"] = r(rng, 36, 45)
    v["noise_decay"] = r(rng, 1, 5)
    eq(rng, v, 26, 42, 22, 30)
    dirt(rng, v, ctx, 0.5)
    return v, kind


PERC_KINDS = ["CONGA", "BONGO", "COWBELL", "WOOD", "CLAVE", "METAL", "BLIP", "TIMBALE", "TABLA", "LOG", "DRUM",
              "TINE", "AGOGO", "CAN"]


def perc(rng, ctx):
    kind = ctx.get("kind") or rng.choice(PERC_KINDS)
    v = {}
    pitch = ctx.get("pitch")
    if kind in ("CONGA", "BONGO", "TIMBALE", "TABLA", "DRUM"):
        v["tone_wave"] = rng.choice(HEADS + [SINE, TRI])
        base = {"CONGA": (92, 112), "BONGO": (112, 130), "TIMBALE": (110, 128), "TABLA": (100, 124),
                "DRUM": (84, 110)}[kind]
        v["tone_pitch"] = r(rng, *base)
        v["tone_bend"] = r(rng, 52, 62) if kind != "TABLA" else r(rng, 36, 46)
        v["tone_bend_time"] = r(rng, 8, 18)
        v["tone_decay"] = r(rng, 9, 17)
        v["mix"] = r(rng, 34, 40)
        v["noise_filter_type"] = BP12
        v["noise_filter_freq"] = r(rng, 26, 38)
        v["noise_decay"] = r(rng, 2, 6)
        v["click_level"] = r(rng, 6, 22)
        v["click_type"] = rng.choice(PULSE_CLICKS + NOISE_CLICKS)
    elif kind in ("COWBELL", "AGOGO", "CAN"):
        v["tone_wave"] = rng.choice([SQUARE, PULSE, HPSQ, RING1, RING2] + TPERC)
        v["tone_pitch"] = r(rng, 136, 168)
        v["tone_decay"] = r(rng, 7, 14)
        v["tone_punch"] = rng.choice([0, 1, 2])
        v["tone_spectra"] = r(rng, 30, 80)
        v["mix"] = r(rng, 36, 40)
        v["noise_filter_type"] = BP12
        v["noise_filter_freq"] = r(rng, 34, 42)
        v["noise_decay"] = r(rng, 2, 5)
    elif kind in ("WOOD", "CLAVE", "LOG"):
        v["tone_wave"] = rng.choice(TPERC + [SINE, TRI, TBRIDGE])
        v["tone_pitch"] = r(rng, 140, 176) if kind != "LOG" else r(rng, 118, 140)
        v["tone_decay"] = r(rng, 4, 9)
        v["mix"] = r(rng, 36, 40)
        v["click_level"] = r(rng, 10, 30)
        v["click_type"] = rng.choice(PULSE_CLICKS)
        v["noise_filter_type"] = HP12
        v["noise_filter_freq"] = r(rng, 34, 44)
        v["noise_decay"] = r(rng, 1, 4)
    elif kind == "TINE":  # a struck metal tongue: harmonic, tonal, ringing a little
        v["tone_wave"] = rng.choice(HARM + TPERC)
        v["tone_pitch"] = r(rng, 140, 180)
        v["tone_spectra"] = r(rng, 10, 70)
        v["tone_timbre"] = r(rng, 0, 15)
        v["tone_decay"] = r(rng, 12, 20)
        v["mix"] = 40
    elif kind == "METAL":
        v["tone_wave"] = rng.choice([RING1, RING2] + FM + HARM[:3])
        v["tone_pitch"] = r(rng, 128, 176)
        v["tone_spectra"] = r(rng, 20, 95)
        v["tone_timbre"] = r(rng, 5, 45)
        v["tone_decay"] = r(rng, 10, 19)
        v["mix"] = r(rng, 26, 40)
        v["noise_filter_type"] = rng.choice([BP12, HP12])
        v["noise_filter_freq"] = r(rng, 32, 44)
        v["noise_filter_res"] = r(rng, 2, 12)
        v["noise_decay"] = r(rng, 4, 10)
    else:  # BLIP
        v["tone_wave"] = rng.choice([SINE, TRI, SQUARE] + FM[:2])
        v["tone_pitch"] = r(rng, 140, 190)
        v["tone_bend"] = r(rng, 50, 60)
        v["tone_bend_time"] = r(rng, 6, 14)
        v["tone_decay"] = r(rng, 3, 8)
        v["mix"] = 40
    if pitch is not None:
        v["tone_pitch"] = pitch
    eq(rng, v, 14, 40, 22, 29)
    dirt(rng, v, ctx)
    return v, kind


def bell(rng, ctx):
    kind = ctx.get("kind") or rng.choice(["BELL", "CHIME", "GLASS", "GONG"])
    v = {}
    v["tone_wave"] = rng.choice(HARM + FM + TPERC)
    v["tone_pitch"] = ctx.get("pitch") or (r(rng, 150, 196) if kind != "GONG" else r(rng, 118, 140))
    v["tone_spectra"] = r(rng, 10, 90)
    v["tone_timbre"] = r(rng, 5, 40)
    v["tone_timb_env"] = r(rng, 20, 40)
    v["tone_timb_dec"] = r(rng, 15, 35)
    v["tone_decay"] = {"GONG": r(rng, 31, 36), "GLASS": r(rng, 22, 28)}.get(kind, r(rng, 25, 32))
    v["mix"] = 40
    eq(rng, v, 20, 44, 22, 28)
    echo(rng, v, ctx)
    return v, kind


def zap(rng, ctx):
    kind = ctx.get("kind") or rng.choice(["DOWN", "LASER", "DROP", "PEW"])
    v = {}
    v["tone_wave"] = rng.choice([SINE, TRI, SQUARE, SAW] + FM[:3])
    v["tone_pitch"] = r(rng, 100, 160)
    v["tone_bend"] = r(rng, 78, 100)
    v["tone_bend_time"] = r(rng, 14, 26)
    v["tone_decay"] = r(rng, 9, 18)
    v["mix"] = 40
    eq(rng, v, 16, 40, 22, 28)
    dirt(rng, v, ctx, 0.6)
    return v, kind


def shaker(rng, ctx):
    kind = ctx.get("kind") or rng.choice(["SHAKER", "CABASA", "SHAKE"])
    v = {}
    v["mix"] = 0
    v["noise_filter_type"] = rng.choice([HP24, HP12, BP12, HPHC])
    v["noise_filter_freq"] = r(rng, 40, 48)
    v["noise_filter_res"] = r(rng, 0, 4)
    v["noise_attack"] = r(rng, 4, 14)
    v["noise_decay"] = r(rng, 5, 11)
    v["noise_decay_type"] = rng.choice([EXP, LIN])
    eq(rng, v, 36, 48, 22, 28)
    return v, kind


def noise(rng, ctx):
    kind = ctx.get("kind") or rng.choice(["BURST", "SWEEP", "WASH", "HISS", "STORM"])
    v = {}
    v["tone_wave"] = SINE
    v["tone_decay"] = r(rng, 2, 8)
    v["mix"] = r(rng, 0, 4)
    v["noise_filter_type"] = rng.choice([LP24, LP12, BP12, HP12, BP6])
    v["noise_filter_freq"] = r(rng, 18, 42)
    v["noise_filter_res"] = r(rng, 4, 18)
    v["noise_filter_env"] = rng.choice([r(rng, 15, 40), r(rng, 62, 95)])
    v["noise_attack"] = r(rng, 0, 22) if kind in ("SWEEP", "WASH") else r(rng, 0, 6)
    v["noise_decay"] = {"BURST": r(rng, 15, 22), "HISS": r(rng, 18, 26)}.get(kind, r(rng, 22, 32))
    if kind == "STORM":
        v["noise_atk_mode"] = rng.choice([LFO1, LFO2, LFO3])
        v["noise_attack"] = r(rng, 10, 40)
    eq(rng, v, 16, 44, 22, 30)
    dirt(rng, v, ctx, 0.7)
    echo(rng, v, ctx)
    return v, kind


def fx(rng, ctx):
    kind = ctx.get("kind") or rng.choice(["RISE", "SPACE", "DRONE", "WARP"])
    v = {}
    v["tone_wave"] = rng.choice(FM + [RING1, RING2, SAW])
    v["tone_pitch"] = r(rng, 100, 170)
    v["tone_spectra"] = r(rng, 10, 95)
    v["tone_timbre"] = r(rng, 10, 45)
    v["tone_bend"] = rng.choice([r(rng, 10, 35), r(rng, 70, 95)])
    v["tone_bend_time"] = r(rng, 22, 34)
    v["tone_decay"] = r(rng, 22, 30)
    v["mix"] = r(rng, 26, 40)
    v["noise_filter_type"] = rng.choice([BP12, LP24])
    v["noise_filter_freq"] = r(rng, 22, 40)
    v["noise_filter_res"] = r(rng, 6, 18)
    v["noise_atk_mode"] = rng.choice([LFO1, LFO2, LFO3])
    v["noise_attack"] = r(rng, 5, 30)
    v["noise_decay"] = r(rng, 20, 28)
    v["echo_feedback"] = r(rng, 6, 16)
    v["echo_amount"] = r(rng, 6, 14)
    eq(rng, v, 16, 40, 22, 28)
    return v, kind


DESIGNS = {"KICK": kick, "SNARE": snare, "CLAP": clap, "HAT": hat, "CYMBAL": cymbal, "TOM": tom, "RIM": rim,
           "PERC": perc, "BELL": bell, "ZAP": zap, "SHAKER": shaker, "NOISE": noise, "FX": fx}
