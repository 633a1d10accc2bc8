#!/usr/bin/env python3
"""Writes assets/audio/voices_family.json: every doll's own voice for the expressions that have a sound.

    python3 assets/audio/_make/voices_family.py

A voice is a buzzy source through three vowel formants, with a bent pitch. What makes a doll itself:
its pitch (the grown-ups lowest, the toddler highest), the size of its "mouth" (the formants move up
with a smaller body), its pace (grandparents take their time, the little ones hurry), its wobble and
its own laugh vowel. Everything stays under a soft low-pass so that even the smallest voice is warm,
never shrill. The sounds are named Voice_<Doll>_<Expression><n>; dolls.py hooks them to the prefabs
through VOICE_LISTS.
"""
import json
import os

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.normpath(os.path.join(HERE, '..', 'voices_family.json'))

# A grown man's vowels (F1, F2, F3 in Hz); a doll's tract factor scales them.
VOWELS = {
    'a': (730, 1100, 2450),
    'o': (500, 850, 2400),
    'u': (330, 800, 2250),
    'e': (530, 1750, 2500),
    'i': (300, 2150, 2900),
    'uh': (600, 1200, 2450),
}

# The little ones' upper formants stop here (Hz): higher, an "ee" starts to whistle.
FORMANT_CEILING = (1000, 2900, 3500)

# f0: the speaking pitch (Hz); lilt: how far the melody swings (the little ones sing-song, the
# grandparents steady); tract: formant scale; pace: time scale (1 = brisk grown-up);
# vibrato: (rate Hz, depth semitones); cutoff: the soft low-pass (Hz); laugh: the laugh's vowel.
DOLLS = {
    'Otto': dict(f0=150, lilt=0.7, tract=1.0, pace=1.25, vibrato=(4.5, 0.4), cutoff=2600, laugh='o'),
    'Kofi': dict(f0=176, lilt=0.8, tract=1.02, pace=1.0, vibrato=(5.5, 0.15), cutoff=3000, laugh='a'),
    'Rosa': dict(f0=228, lilt=0.9, tract=1.12, pace=1.15, vibrato=(5.0, 0.35), cutoff=3200, laugh='e'),
    'Mei': dict(f0=262, lilt=1.0, tract=1.16, pace=0.95, vibrato=(6.0, 0.15), cutoff=3500, laugh='i'),
    'Sami': dict(f0=330, lilt=1.1, tract=1.24, pace=0.85, vibrato=(6.0, 0.12), cutoff=3800, laugh='a'),
    'Lina': dict(f0=372, lilt=1.2, tract=1.28, pace=0.9, vibrato=(6.5, 0.15), cutoff=3700, laugh='i'),
    'Ivy': dict(f0=420, lilt=1.25, tract=1.32, pace=0.85, vibrato=(6.5, 0.12), cutoff=3600, laugh='e'),
    'Bo': dict(f0=482, lilt=1.3, tract=1.36, pace=0.8, vibrato=(0, 0), cutoff=3500, laugh='e'),
}

# ExpressionType order; Neutral has no sound.
EXPRESSIONS = ['Neutral', 'Smile', 'Open', 'Eat', 'Laugh', 'Wow', 'Mad', 'Drink']


def r(v):
    return round(v, 4)


def formants(d, vowel, vowel_end=None):
    f = VOWELS[vowel]
    e = VOWELS[vowel_end] if vowel_end else None
    gains, qs = (1.0, 0.6, 0.18), (5, 6, 8)
    out = []
    for i in range(3):
        one = {'freq': r(min(f[i] * d['tract'], FORMANT_CEILING[i])), 'q': qs[i], 'gain': gains[i]}
        if e:
            one['freq_end'] = r(min(e[i] * d['tract'], FORMANT_CEILING[i]))
        out.append(one)
    return out


def curve(d, start, points):
    """Pitch points (time in the syllable, share of f0) as a freq_curve in Hz, swung by the lilt."""
    return [[r(t * d['pace']), r(d['f0'] * (1 + (k - 1) * d['lilt']))] for t, k in points]


def vowel(d, start, length, v, pitch, v_end=None, gain=1.0, wobble=True):
    """One sung syllable: the source through the vowel's formants, gliding to v_end if given."""
    p = d['pace']
    layer = {'wave': 'saw', 'start': r(start * p), 'length': r(length * p), 'gain': gain,
             'env': [r(0.012 * p), r(0.05 * p), 0.8, r(0.06 * p)],
             'freq_curve': curve(d, start, pitch),
             'formants': formants(d, v, v_end), 'formant_mix': 0.92,
             'filter': {'type': 'lowpass2', 'cutoff': d['cutoff'], 'q': 0.7}}
    rate, depth = d['vibrato']
    if wobble and rate > 0 and length * p > 0.2:
        layer['vibrato'] = {'rate': rate, 'depth': depth, 'delay': r(0.12 * p)}
    return layer


def hum(d, start, length, pitch, gain=1.0):
    """A closed-mouth "mm": a soft triangle under a low cut."""
    p = d['pace']
    return {'wave': 'triangle', 'start': r(start * p), 'length': r(length * p), 'gain': gain,
            'env': [r(0.02 * p), r(0.05 * p), 0.8, r(0.06 * p)],
            'freq_curve': curve(d, start, pitch),
            'filter': {'type': 'lowpass2', 'cutoff': r(min(d['f0'] * 2.5, 1400)), 'q': 1.0}}


def breath(d, start, gain=0.25, cutoff=900):
    p = d['pace']
    return {'wave': 'pink', 'start': r(start * p), 'length': r(0.03 * p), 'gain': gain,
            'env': [0.005, r(0.04 * p), 0.0, r(0.04 * p)],
            'filter': {'type': 'bandpass', 'cutoff': r(cutoff * d['tract']), 'q': 1.5}}


def gulp(d, start):
    return {'wave': 'sine', 'start': r(start * d['pace']), 'length': 0.04, 'freq': r(180 * d['tract']),
            'freq_end': r(420 * d['tract']), 'env': [0.005, 0.05, 0.0, 0.04]}


# Each expression: a few takes, each a list of layers made from the doll's voice.
def smile(d):
    return [
        ('mm-hm!', [hum(d, 0, 0.1, [(0, 1.0), (0.1, 0.93)]),
                    hum(d, 0.17, 0.15, [(0, 0.93), (0.15, 1.25)])]),
        ('m-hee', [hum(d, 0, 0.11, [(0, 1.05), (0.11, 1.12)]),
                   vowel(d, 0.15, 0.16, 'e', [(0, 1.15), (0.08, 1.3), (0.16, 1.2)], v_end='i', gain=0.9)]),
    ]


def open_(d):
    return [('oh?', [vowel(d, 0, 0.24, 'o', [(0, 1.0), (0.24, 1.3)], v_end='uh')])]


def eat(d):
    nom = [vowel(d, i * 0.22, 0.11, 'u', [(0, 1.0 * k), (0.07, 1.08 * k), (0.12, 0.96 * k)], v_end='a')
           for i, k in enumerate((1.0, 0.97, 0.94))]
    return [
        ('nom-nom-nom', nom),
        ('mm-nyam', [hum(d, 0, 0.14, [(0, 1.0), (0.14, 1.08)]),
                     vowel(d, 0.2, 0.18, 'i', [(0, 1.1), (0.1, 1.2), (0.18, 1.0)], v_end='a')]),
    ]


def laugh(d):
    v = d['laugh']
    quick = d['pace'] < 0.9
    n, gap = (5, 0.1) if quick else (4, 0.13)
    he = []
    for i in range(n):
        he.append(vowel(d, i * gap, 0.06, v, [(0, 1.35 * 0.95 ** i), (0.06, 1.25 * 0.95 ** i)],
                        gain=0.9 ** i, wobble=False))
        he.append(breath(d, i * gap, 0.12, 1800))
    ha = [vowel(d, i * 0.18, 0.08, 'a', [(0, 1.15 * k), (0.04, 1.25 * k), (0.08, 1.15 * k)], wobble=False)
          for i, k in enumerate((1.0, 1.06, 1.12))]
    ha.append(vowel(d, 0.54, 0.13, 'a', [(0, 1.3), (0.13, 1.0)], gain=0.9))
    return [('he-he-he', he), ('ha-ha-haa', ha)]


def wow(d):
    return [('wo-ow', [vowel(d, 0, 0.55, 'u', [(0, 1.0), (0.25, 1.5), (0.55, 1.15)], v_end='a')])]


def mad(d):
    out = []
    for i, k in enumerate((0.85, 0.8)):
        out.append(hum(d, i * 0.2, 0.1, [(0, k), (0.1, k * 0.92)]))
        out.append(breath(d, i * 0.2, 0.3, 900))
    return [('hmph-hmph', out)]


def drink(d):
    return [('gulp-gulp-ahh', [gulp(d, 0), breath(d, 0, 0.3, 600), gulp(d, 0.2), breath(d, 0.2, 0.3, 600),
                               vowel(d, 0.45, 0.22, 'a', [(0, 1.25), (0.22, 1.0)], gain=0.8)])]


TAKES = {'Smile': smile, 'Open': open_, 'Eat': eat, 'Laugh': laugh, 'Wow': wow, 'Mad': mad, 'Drink': drink}


def end_of(layers):
    end = 0.0
    for layer in layers:
        release = layer['env'][3] if isinstance(layer.get('env'), list) else 0.05
        end = max(end, layer['start'] + layer['length'] + release)
    return end


def sound_name(doll, expression, take):
    return 'Voice_%s_%s%d' % (doll, expression, take + 1)


def voice_lists():
    """Per doll: one list of sound names per ExpressionType value (Neutral's empty)."""
    out = {}
    for name, d in DOLLS.items():
        out[name] = [[sound_name(name, e, i) for i in range(len(TAKES[e](d)))] if e in TAKES else []
                     for e in EXPRESSIONS]
    return out


VOICE_LISTS = voice_lists()


def presets():
    sounds = {}
    for name, d in DOLLS.items():
        for e in EXPRESSIONS:
            if e not in TAKES:
                continue
            for i, (words, layers) in enumerate(TAKES[e](d)):
                sounds[sound_name(name, e, i)] = {
                    'comment': '%s, %s: "%s"' % (name, e.lower(), words),
                    'duration': r(end_of(layers) + 0.05),
                    'layers': layers,
                }
    return {'comment': 'Generated by assets/audio/_make/voices_family.py: each doll\'s own voice.',
            'sounds': sounds}


def main():
    with open(OUT, 'w', encoding='utf-8') as f:
        json.dump(presets(), f, indent=1)
        f.write('\n')


if __name__ == '__main__':
    main()
