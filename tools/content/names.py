"""Word lists and the naming of kits, channels and presets. Channel and preset
names come from the role, the design's kind and the measured character."""

KIT_WORDS = {
    "Acoustic": (["DRY", "WARM", "LIVE", "WOODEN", "VINTAGE", "JAZZ", "ROCK", "FUNK", "ROOM", "BRUSHED", "TIGHT",
                  "SOUL", "CLUB", "DEEP", "OPEN", "SESSION", "GARAGE", "PLAIN", "STAGE", "BIG"],
                 ["STUDIO", "ROOM", "KIT", "HALL", "SET", "SESSION", "CELLAR", "STAGE", "BOOTH", "LOFT", "ATTIC",
                  "BARN", "CLUB", "SHED"]),
    "Electronic": (["DEEP", "ANALOG", "PULSE", "NEON", "SYNTH", "CIRCUIT", "DIGITAL", "SMOOTH", "RETRO", "LASER",
                    "MODULAR", "CRISP", "BOUNCY", "ELECTRIC", "VOLTAGE", "CHROME", "SILICON", "SQUARE", "FLUX",
                    "SPARK", "HYPER", "MICRO", "ORBIT", "POLAR", "VAPOR"],
                   ["DROP", "GRID", "BEAT", "WAVE", "MACHINE", "LINE", "GLOW", "CODE", "DRIVE", "SIGNAL", "LOOP",
                    "ZONE", "CITY", "LAB", "STEP", "SHIFT", "MODE", "PHASE"]),
    "Industrial": (["RUST", "IRON", "STEEL", "SCRAP", "FACTORY", "GRIND", "HEAVY", "BURNT", "CONCRETE", "BROKEN",
                    "FOUNDRY", "DIRTY", "FORGED", "TOXIC", "ACID", "CRUSHED", "SMOKE", "COPPER"],
                   ["FACTORY", "MILL", "YARD", "WORKS", "PRESS", "HAMMER", "PIPE", "TANK", "DEPOT", "SMELTER",
                    "ENGINE", "PLANT", "FURNACE", "WRECK"]),
    "Percussion": (["HAND", "WOOD", "SKIN", "SHAKE", "BAZAAR", "VILLAGE", "MARKET", "DESERT", "ISLAND", "RIVER",
                    "TRIBAL", "FOREST", "CANYON"],
                   ["DRUMS", "PERC", "CIRCLE", "GROOVE", "HANDS", "RHYTHM", "DANCE", "TALK", "PULSE"]),
    "Effects": (["SPACE", "GHOST", "WARP", "ALIEN", "COSMIC", "ECHO", "STATIC", "GLITCH", "RADIO", "ROBOT",
                 "LUNAR", "SONAR", "PHANTOM", "VORTEX", "NEBULA", "STORM", "QUASAR"],
                ["ZONE", "NOISE", "FIELD", "SIGNAL", "DRIFT", "PORTAL", "TRAIL", "MIST", "BEACON", "RAYS",
                 "WAVES", "DUST", "RIFT"]),
    "Tuned": (["TUNED", "MELODIC", "PENTA", "MAJOR", "MINOR", "MODAL", "DORIAN", "LYDIAN", "BELL", "MALLET",
               "HARMONIC", "CHORD", "SCALE", "ROUND", "GOLDEN", "SILVER", "GLASS", "CRYSTAL", "WARM", "SOFT"],
              ["TOMS", "TONES", "SET", "KIT", "MELODY", "STEPS", "NOTES", "CHIMES", "DRUMS", "GARDEN", "LADDER",
               "KEYS", "RUN", "CIRCLE"]),
    "Clean": (["CLEAN", "CRISP", "PURE", "MINIMAL", "SHARP", "CLEAR", "BRIGHT", "DRY", "SLICK", "LEAN"],
              ["TECHNO", "PULSE", "GROOVE", "LOOP", "DRIVE", "TRACK", "BEAT", "MOTION"]),
    "Distorted": (["DISTORTED", "FUZZ", "DIRTY", "BLOWN", "SATURATED", "CRUNCH", "OVERDRIVE", "SCORCHED",
                   "MANGLED", "ROUGH", "GRITTY", "SHRED", "HOT", "RAW", "BURNING", "HARSH"],
                  ["TECHNO", "ELECTRO", "RAVE", "WAREHOUSE", "BUNKER", "RIG", "SYSTEM", "PULSE", "GRID",
                   "ACID", "STOMP", "BASS"]),
}

CATEGORY_WORDS = {"Tuned": "Tuned", "Effects": "Effects"}


def kit_name(rng, category, taken):
    first, second = KIT_WORDS[category]
    for attempt in range(400):
        a, b = rng.choice(first), rng.choice(second)
        if a == b:
            continue
        name = f"{a} {b}"
        if attempt > 200:
            name = f"{a} {b} {rng.randint(2, 9)}"
        if len(name) <= 16 and name not in taken:
            return name
    raise RuntimeError("no kit name left for " + category)


ROLE_WORD = {"KICK": "KICK", "SNARE": "SNARE", "CLAP": "CLAP", "HAT": "HAT", "TOM": "TOM", "RIM": "RIM",
             "ZAP": "ZAP", "NOISE": "NOISE", "FX": "FX"}


def thresholds(measured):
    """Per role, the 20th and 80th percentiles of decay and centroid: a sound is
    SHORT or LONG, DARK or BRIGHT against the others of its role."""
    out = {}
    for role, ms in measured.items():
        def q(key, f):
            v = sorted(m[key] for m in ms)
            return v[min(len(v) - 1, int(f * (len(v) - 1)))] if v else 0.0
        out[role] = {"short": q("decay40", 0.2), "long": q("decay40", 0.8), "dark": q("centroid", 0.2),
                     "bright": q("centroid", 0.8)}
    return out


def character(role, m, params, limits):
    """Words for what the measured sound is like, most telling first."""
    words = []
    if params.get("dist_amount", 0) >= 12:
        words.append("DIRTY")
    if params.get("echo_amount", 0) > 0:
        words.append("ECHO")
    t = limits[role]
    if m["decay40"] < t["short"]:
        words.append("SHORT")
    elif m["decay40"] > t["long"]:
        words.append("LONG")
    if m["centroid"] < t["dark"]:
        words.append("DARK")
    elif m["centroid"] > t["bright"]:
        words.append("BRIGHT")
    if role in ("PERC", "BELL") and m["noiseShare"] < 0.02 and m["pitch"] > 0:
        words.append("TUNED")
    if role == "KICK" and m["pitchDrop"] > 18:
        words.append("DROP")
    return words


def fit(words, limit=15):
    name = ""
    for w in words:
        candidate = (name + " " + w).strip()
        if len(candidate) <= limit:
            name = candidate
    return name


def channel_name(role, kind, m, params, taken, limits, fixed=None):
    if fixed:
        base = fixed
    else:
        if role in ROLE_WORD:
            head = [ROLE_WORD[role]]
            if role == "HAT":
                head.append(kind)
            elif role == "TOM":
                head.append(kind)
            elif kind not in ("SHAKER",):
                head.append(kind)
        else:  # CYMBAL, PERC, BELL, SHAKER name the instrument first
            head = [kind]
        char = [w for w in character(role, m, params, limits) if w not in head]
        base = fit(head + char[:1])
    name = base
    n = 2
    while name in taken:
        name = fit(base.split()[:2]) + f" {n}"
        n += 1
    return name


PRESET_ADJ = {"SHORT": ["TIGHT", "SHORT", "CLIPPED", "SNAPPY"], "LONG": ["LONG", "ROOMY", "SUSTAINED"],
              "DARK": ["DARK", "MUFFLED", "WARM", "DUSKY"], "BRIGHT": ["BRIGHT", "CRISP", "SHINY", "AIRY"],
              "DIRTY": ["DIRTY", "GRITTY", "FUZZY", "BURNT"], "TUNED": ["TUNED", "SINGING", "PURE"],
              "DROP": ["DROPPING", "FALLING", "DIVING"], "ECHO": ["ECHOING"]}
PRESET_PLAIN = ["ROUND", "SOLID", "CLEAN", "SOFT", "HARD", "PLAIN", "FIRM", "SMOOTH", "DRY", "FULL", "LIGHT",
                "BOLD", "NEAT", "FAT"]


def preset_name(rng, role, kind, m, params, noun, taken, limits):
    chars = character(role, m, params, limits)
    for attempt in range(200):
        pool = []
        for c in chars:
            pool += PRESET_ADJ.get(c, [])
            if c == "LONG" and role in ("KICK", "TOM"):
                pool.append("BOOMING")
        adj = rng.choice(pool) if pool and attempt < 100 else rng.choice(PRESET_PLAIN)
        parts = [adj, noun]
        name = fit(parts)
        if len(name.split()) < len(parts):
            continue
        if name not in taken and 2 <= len(name) <= 15:
            return name
    raise RuntimeError("no preset name for " + noun)
