"""The dolls' three animation controllers and their clips, as data under assets/animations/doll/.

Every doll shares them: the clips turn and stretch bones (never move them, as bone lengths differ
from doll to doll) and switch the shared mouth pictures and the eyes' open and closed children.
Turning curves are absolute angles, so each pose starts from the rig's rest angles below.
"""
import json
import os

SPINE = 'Body1/Spine1/Spine2/Spine3/'
HEAD = SPINE + 'Head 1'
ARM = {s: SPINE + s + 'Arm1 1' for s in ('Right', 'Left')}
FOREARM = {s: ARM[s] + '/' + s + 'Arm2 1' for s in ('Right', 'Left')}
LEG = {s: 'Body1/' + s + 'Leg1 1' for s in ('Right', 'Left')}
SHIN = {s: LEG[s] + '/' + s + 'Leg2 1' for s in ('Right', 'Left')}
OUT = {'Right': -1, 'Left': 1}   # the sign that turns a limb away from the body


def rest(arm_open, forearm_bend):
    """Rest angles (degrees about z) of the limbs, as the prefabs set them."""
    r = {}
    for s, k in OUT.items():
        r[ARM[s]] = k * arm_open
        r[FOREARM[s]] = -k * forearm_bend
        r[LEG[s]] = 0
        r[SHIN[s]] = 0
    return r


def turn(path, keys):
    return {'path': path, 'property': 'localEulerAngles.z', 'keys': [[round(t, 3), round(v, 2)] for t, v in keys]}


def stretch(path, keys, axis='y'):
    return {'path': path, 'property': 'localScale.' + axis, 'keys': [[round(t, 3), round(v, 4)] for t, v in keys]}


def sprite(path, keys):
    return {'path': path, 'property': 'sprite', 'interpolation': 'step',
            'keys': [{'time': t, 'value': v} for t, v in keys]}


def active(path, keys):
    return {'path': path, 'property': 'active', 'interpolation': 'step', 'keys': [[t, v] for t, v in keys]}


def clip(length, curves, loop=True):
    return {'length': length, 'loop': loop, 'curves': curves}


def wave(length, base, amp, phase=0.0, steps=4):
    """Keys of one smooth back-and-forth over the clip (loops seamlessly)."""
    import math
    return [(length * i / steps, base + amp * math.sin(2 * math.pi * (i / steps + phase))) for i in range(steps + 1)]


def body_clips(r):
    c = {}
    arms = lambda L, amp, ph=0.0: [turn(ARM[s], wave(L, r[ARM[s]], OUT[s] * amp, ph)) for s in OUT]
    # four ways of standing about, picked per doll by "IdleIndex"
    c['idle_breathe'] = clip(2.6, [stretch('Body1/Spine1/Spine2', wave(2.6, 1.0, 0.02, -0.25)),
                                   turn(HEAD, wave(2.6, 0, 1.2, 0.1))] + arms(2.6, 1.5, -0.25))
    c['idle_look'] = clip(4.8, [turn(HEAD, [(0, 0), (0.6, 7), (1.8, 7), (2.5, -6), (3.8, -6), (4.8, 0)]),
                                turn(SPINE[:-1], [(0, 0), (0.6, 1.5), (1.8, 1.5), (2.5, -1.2), (3.8, -1.2), (4.8, 0)]),
                                stretch('Body1/Spine1/Spine2', wave(2.4, 1.0, 0.015, -0.25, 8))])
    c['idle_sway'] = clip(3.2, [turn('Body1/Spine1', wave(3.2, 0, 2.2)), turn(HEAD, wave(3.2, 0, -2.5)),
                                ] + arms(3.2, 2.5, 0.25))
    c['idle_bounce'] = clip(1.4, [stretch('Body1/Spine1', wave(1.4, 1.0, 0.025, 0, 8)[::2]),
                                  turn(HEAD, wave(1.4, 0, 4)),
                                  turn(FOREARM['Right'], wave(1.4, r[FOREARM['Right']], 6)),
                                  turn(FOREARM['Left'], wave(1.4, r[FOREARM['Left']], 6, 0.5))])

    # drag poses at the corners of the drag power square; the blend tree mixes between them
    def pose(arms_out, forearms, legs_out, knees, lean, head, legs_sway=0.0, arms_sway=0.0, stretch_y=1.0):
        curves = [turn('Body1/Spine1', [(0, lean), (1, lean)]), turn(HEAD, [(0, head), (1, head)]),
                  stretch('Body1/Spine1/Spine2', [(0, stretch_y), (1, stretch_y)])]
        for s, k in OUT.items():
            a = r[ARM[s]] + k * arms_out + arms_sway
            curves += [turn(ARM[s], [(0, a), (0.5, a + 3 * k), (1, a)]),
                       turn(FOREARM[s], [(0, r[FOREARM[s]] + k * forearms), (1, r[FOREARM[s]] + k * forearms)]),
                       turn(LEG[s], [(0, k * legs_out + legs_sway), (0.5, k * legs_out + legs_sway + 2 * k), (1, k * legs_out + legs_sway)]),
                       turn(SHIN[s], [(0, -k * knees), (1, -k * knees)])]
        return clip(1.0, curves)
    # held up, not moving: arms a little out, legs dangling apart
    c['drag_dangle'] = pose(16, 10, 6, 4, 0, 0)
    # pulled to the right the limbs trail to the left, and the other way round
    c['drag_right'] = pose(12, 12, 4, 10, 4, 5, legs_sway=-24, arms_sway=-30)
    c['drag_left'] = pose(12, 12, 4, 10, -4, -5, legs_sway=24, arms_sway=30)
    # pulled up the body stretches and hangs; pushed down the arms and legs float up
    c['drag_up'] = pose(2, 2, 2, 0, 0, 0, stretch_y=1.03)
    c['drag_down'] = pose(70, 30, 16, 22, 0, 4, stretch_y=0.97)

    c.update(mount_clips(r))
    c.update(station_clips())

    # a hand reaching up for something to hold
    for s, k in OUT.items():
        c['raise_' + s.lower()] = clip(1.0, [turn(ARM[s], [(0, k * 155), (1, k * 155)]),
                                             turn(FOREARM[s], [(0, -k * 25), (1, -k * 25)])])
    return c


# The named states that mounts set on the body controller (their bool parameter has the state's name),
# with the clip each plays on layer 1 in place of "Idle". The instruments' hands: the instrument is held
# in the right hand (the near side), a second half or stick in the left.
MOUNT_STATES = {
    'ArmsUp': 'doll/arms_up',        # something held up over the head in both hands
    'JumpRope': 'doll/jump_rope',    # hands at the hips turning the rope, feet lifting as it passes
    'HulaHoop': 'doll/hula_hoop',    # hips swaying, arms up out of the hoop's way
    'Guitar': 'doll/guitar',         # right hand strumming at the belly, left hand up at the neck
    'Trumpet': 'doll/trumpet',       # both hands at the mouth
    'Violin': 'doll/violin',         # right hand at the chin with the violin, left hand bowing
    'Clapper': 'doll/clapper',       # the two halves clapped together in front of the chest
}
# The named states of the stations (a seat, the music stage, the trampoline, the skateboard), set
# while a doll is on one; "SkateRide" is the board's own while it rolls.
STATION_STATES = {
    'Sitting': 'doll/sitting',       # thighs towards the viewer (drawn short), hands in the lap
    'Singing': 'doll/singing',       # right hand at the mouth, the other arm swaying to the tune
    'Drumming': 'doll/drumming',     # seated, both sticks beating in turn
    'Keyboard': 'doll/keyboard',     # hands forward on the keys, fingers bobbing
    'GuitarStand': 'doll/guitar',    # strumming the guitar on its stand
    'Jumping': 'doll/jumping',       # knees tucking and arms up at the top of each bounce
    'SkateStand': 'doll/skate_stand',  # arms out for balance on the board
    'SkateRide': 'doll/skate_ride',  # knees bent, leaning into the ride
}
STATES = dict(MOUNT_STATES, **STATION_STATES)
JUMP_SECONDS = 0.9                   # one bounce; the trampoline's own controller bounces with it
ROPE_SECONDS = 0.8                   # one turn of the rope; the rope's own controller turns with it
HOOP_SECONDS = 1.0                   # one swing of the hips
STATE_FADE = 0.2                     # seconds from "Idle" into a state and back


def mount_clips(r):
    """The clips of MOUNT_STATES. Arm angles are absolute, given as (upper, forearm) turns away from the
    body (the OUT sign), so one pose serves both sides and every build: a grown-up, a child and the
    toddler differ in bone lengths, not in angles."""
    def arms(length, right, left, right_wave=(0, 0), left_wave=(0, 0), phase=0.0):
        """(upper, forearm) of each arm; the waves add (upper, forearm) swings over the clip."""
        curves = []
        for s, pose, sway, ph in (('Right', right, right_wave, 0.0), ('Left', left, left_wave, phase)):
            k = OUT[s]
            curves.append(turn(ARM[s], wave(length, k * pose[0], k * sway[0], ph)))
            curves.append(turn(FOREARM[s], wave(length, k * pose[1], k * sway[1], ph)))
        return curves

    def still(path, value):
        return turn(path, [(0, value), (1, value)])

    c = {}
    c['arms_up'] = clip(1.6, arms(1.6, (160, -20), (160, -20), (3, 4), (3, 4), 0.5) +
                        [turn(HEAD, wave(1.6, 0, 2))])
    L = ROPE_SECONDS
    tuck = [(0, 1.0), (L * 0.35, 1.0), (L * 0.5, 0.86), (L * 0.65, 1.0), (L, 1.0)]
    c['jump_rope'] = clip(L, arms(L, (28, 24), (28, 24), (0, 14), (0, 14)) +
                          [stretch(LEG[s], tuck) for s in OUT] +
                          [stretch('Body1/Spine1', [(0, 1.0), (L * 0.5, 1.03), (L, 1.0)])])
    H = HOOP_SECONDS
    c['hula_hoop'] = clip(H, arms(H, (125, -45), (125, -45), (4, 0), (4, 0), 0.5) +
                          [turn('Body1/Spine1', wave(H, 0, 5)), turn(HEAD, wave(H, 0, -4)),
                           turn(LEG['Right'], wave(H, 0, -3)), turn(LEG['Left'], wave(H, 0, -3))])
    c['guitar'] = clip(0.5, arms(0.5, (-28, -85), (48, 55), right_wave=(0, 9)) + [turn(HEAD, wave(1.0, 0, 2))])
    c['trumpet'] = clip(1.0, arms(1.0, (-15, -156), (-15, -156), (2, 0), (2, 0)) +
                        [still(HEAD, 0), stretch('Body1/Spine1/Spine2', wave(1.0, 1.0, 0.02))])
    c['violin'] = clip(1.2, arms(1.2, (70, 140), (45, -130), left_wave=(10, 8)) + [still(HEAD, -6)])
    c['clapper'] = clip(0.6, arms(0.6, (14, -98), (14, -98), (9, 4), (9, 4)))
    return c


def station_clips():
    """The clips of STATION_STATES, in the absolute (upper, forearm) turns of mount_clips."""
    def arms(length, right, left, right_wave=(0, 0), left_wave=(0, 0), phase=0.0):
        curves = []
        for side, pose, sway, ph in (('Right', right, right_wave, 0.0), ('Left', left, left_wave, phase)):
            k = OUT[side]
            curves.append(turn(ARM[side], wave(length, k * pose[0], k * sway[0], ph)))
            curves.append(turn(FOREARM[side], wave(length, k * pose[1], k * sway[1], ph)))
        return curves

    def seated(length):
        # a thigh pointing at the viewer is seen short; the shins hang from the seat's edge
        return [stretch(LEG[side], [(0, 0.45), (length, 0.45)]) for side in OUT] + \
               [turn(SHIN[side], [(0, -OUT[side] * 6), (length, -OUT[side] * 6)]) for side in OUT]

    c = {}
    c['sitting'] = clip(3.0, seated(3.0) + arms(3.0, (12, -40), (12, -40)) +
                        [turn(HEAD, wave(3.0, 0, 2)), stretch('Body1/Spine1/Spine2', wave(3.0, 1.0, 0.015))])
    c['singing'] = clip(1.2, arms(1.2, (-15, -150), (40, 30), left_wave=(18, 12)) +
                        [turn(HEAD, wave(1.2, 0, 5)), turn('Body1/Spine1', wave(2.4, 0, 2.5))])
    c['drumming'] = clip(0.6, seated(0.6) + arms(0.6, (20, -70), (20, -70), (6, 22), (6, 22), 0.5) +
                         [turn(HEAD, wave(0.6, 0, 3))])
    c['keyboard'] = clip(0.8, arms(0.8, (18, -95), (18, -95), (3, 8), (3, 8), 0.5) + [turn(HEAD, wave(1.6, 0, 3))])
    J = JUMP_SECONDS
    tuck = [(0, 1.0), (J * 0.3, 0.8), (J * 0.5, 1.0), (J, 1.0)]
    c['jumping'] = clip(J, [stretch(LEG[side], tuck) for side in OUT] +
                        arms(J, (120, -20), (120, -20), (30, 10), (30, 10)) + [turn(HEAD, wave(J, 0, 4))])
    c['skate_stand'] = clip(2.0, arms(2.0, (80, -10), (80, -10), (4, 3), (4, 3), 0.5) +
                            [turn('Body1/Spine1', wave(2.0, 0, 2))])
    c['skate_ride'] = clip(1.0, arms(1.0, (85, -15), (70, -25), (6, 4), (6, 4), 0.5) +
                           [stretch(LEG[side], [(0, 0.9), (1.0, 0.9)]) for side in OUT] +
                           [turn('Body1/Spine1', [(0, 6), (1.0, 6)]), turn(HEAD, wave(1.0, -4, 3))])
    return c


def body_controller():
    return {
        'parameters': [{'name': 'SingingIndex', 'type': 'int'}, {'name': 'JumpingIndex', 'type': 'int'},
                       {'name': 'IdleIndex', 'type': 'int'},
                       {'name': 'DragPowerHorizontal', 'type': 'float'}, {'name': 'DragPowerVertical', 'type': 'float'}] +
                      [{'name': n, 'type': 'bool'} for n in STATES],
        'layers': [
            {'name': 'Base', 'weight': 1, 'defaultState': 'Rest', 'states': [{'name': 'Rest'}]},
            # standing about, or what a mount has the doll do (a drag bends the limbs only from "Idle")
            {'name': 'Idle', 'weight': 1, 'defaultState': 'Idle', 'states': [
                {'name': 'Idle', 'blendTree': {'type': '1D', 'parameter': 'IdleIndex', 'children': [
                    {'clip': 'doll/idle_breathe', 'threshold': 0}, {'clip': 'doll/idle_look', 'threshold': 1},
                    {'clip': 'doll/idle_sway', 'threshold': 2}, {'clip': 'doll/idle_bounce', 'threshold': 3}]}}] +
                [{'name': n, 'clip': c} for n, c in STATES.items()],
             'transitions': [t for n in STATES for t in (
                 {'from': 'Idle', 'to': n, 'duration': STATE_FADE, 'conditions': [{'parameter': n, 'mode': 'If'}]},
                 {'from': n, 'to': 'Idle', 'duration': STATE_FADE, 'conditions': [{'parameter': n, 'mode': 'IfNot'}]})] +
                # standing on the board, it starts to roll
                [{'from': 'SkateStand', 'to': 'SkateRide', 'duration': STATE_FADE,
                  'conditions': [{'parameter': 'SkateRide', 'mode': 'If'}]}]},
            # kept empty for the stations, so that the drag stays layer 3 and the hands 4 and 5
            {'name': 'Actions', 'weight': 0, 'defaultState': 'Empty', 'states': [{'name': 'Empty'}]},
            {'name': 'Drag', 'weight': 0, 'defaultState': 'Drag', 'states': [
                {'name': 'Drag', 'blendTree': {'type': '2D', 'parameter': 'DragPowerHorizontal',
                                               'parameterY': 'DragPowerVertical', 'children': [
                    {'clip': 'doll/drag_dangle', 'position': [0, 0]},
                    {'clip': 'doll/drag_right', 'position': [1, 0]}, {'clip': 'doll/drag_left', 'position': [-1, 0]},
                    {'clip': 'doll/drag_up', 'position': [0, 1]}, {'clip': 'doll/drag_down', 'position': [0, -1]}]}}]},
            {'name': 'RightHand', 'weight': 0, 'defaultState': 'Raise',
             'states': [{'name': 'Raise', 'clip': 'doll/raise_right'}]},
            {'name': 'LeftHand', 'weight': 0, 'defaultState': 'Raise',
             'states': [{'name': 'Raise', 'clip': 'doll/raise_left'}]},
        ]}


def eyes_clips():
    # open most of the time, a quick blink near the end of each loop
    return {'eyes_open': clip(3.6, [active('Open', [(0, 1), (3.42, 0), (3.56, 1)]),
                                    active('Closed', [(0, 0), (3.42, 1), (3.56, 0)])]),
            'eyes_closed': clip(0.5, [active('Open', [(0, 0)]), active('Closed', [(0, 1)])])}


def eyes_controller():
    return {'parameters': [{'name': 'Close', 'type': 'bool'}],
            'layers': [{'name': 'Eyes', 'defaultState': 'Open', 'states': [
                {'name': 'Open', 'clip': 'doll/eyes_open'}, {'name': 'Closed', 'clip': 'doll/eyes_closed'}],
                'transitions': [
                    {'from': 'Open', 'to': 'Closed', 'conditions': [{'parameter': 'Close', 'mode': 'If'}]},
                    {'from': 'Closed', 'to': 'Open', 'conditions': [{'parameter': 'Close', 'mode': 'IfNot'}]}]}]}


EXPRESSIONS = ['Neutral', 'Smile', 'Open', 'Eat', 'Laugh', 'Wow', 'Mad', 'Drink']
# Expressions that end by themselves after this many seconds; the others last until the game
# shows another (Open while food is held to the mouth, Drink while something pours).
SHORT = {'Smile': 2.0, 'Eat': 1.2, 'Laugh': 2.0, 'Wow': 1.6, 'Mad': 1.6}


def mouth_clips(pictures):
    """pictures: sprite name per expression, in ExpressionType order."""
    p = dict(zip(EXPRESSIONS, pictures))
    c = {}
    for e in EXPRESSIONS:
        keys = [(0, p[e])]
        curves = []
        if e == 'Eat':      # chewing: closed and open in turn, cheeks bobbing
            keys = [(round(t * 0.2, 2), p['Eat'] if t % 2 == 0 else p['Neutral']) for t in range(6)]
            curves.append(stretch('', [(0, 1), (0.1, 1.12), (0.2, 1), (0.3, 1.12), (0.4, 1), (0.5, 1.12), (0.6, 1)], 'x'))
        if e == 'Laugh':
            keys = [(0, p['Laugh']), (0.25, p['Smile']), (0.4, p['Laugh']), (0.65, p['Smile']), (0.8, p['Laugh'])]
        curves.insert(0, sprite('', keys))
        c['mouth_' + e.lower()] = clip(SHORT.get(e, 1.0), curves, loop=e not in SHORT or e in ('Eat', 'Laugh'))
    return c


def mouth_controller():
    return {'layers': [{'name': 'Mouth', 'defaultState': 'Neutral',
                        'states': [{'name': e, 'clip': 'doll/mouth_' + e.lower()} for e in EXPRESSIONS],
                        'transitions': [{'from': e, 'to': 'Neutral', 'hasExitTime': True, 'exitTime': 1, 'duration': 0}
                                        for e in SHORT]}]}


def write_all(root, arm_open, forearm_bend, mouth_pictures):
    folder = os.path.join(root, 'assets', 'animations', 'doll')
    os.makedirs(folder, exist_ok=True)
    docs = {}
    for name, c in list(body_clips(rest(arm_open, forearm_bend)).items()) + list(eyes_clips().items()) + \
            list(mouth_clips(mouth_pictures).items()):
        docs[name + '.json'] = c
    docs['body.controller.json'] = body_controller()
    docs['eyes.controller.json'] = eyes_controller()
    docs['mouth.controller.json'] = mouth_controller()
    for name, d in docs.items():
        with open(os.path.join(folder, name), 'w', encoding='utf-8') as f:
            json.dump(d, f, indent=1)
            f.write('\n')
