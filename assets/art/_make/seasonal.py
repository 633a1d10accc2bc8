"""The end-of-year presents: wrapped boxes with a ribbon and a bow, and the house button that
brings them (a small present on a red round button; its number is a text drawn on top)."""
from lib import write, rect, circle, path, hi, dark, light, O, WHITE, RED, BLUE, GREEN, PURPLE, YELLOW
from others import round_button

BOXES = {'box_red': (RED, YELLOW), 'box_blue': (BLUE, WHITE), 'box_green': (GREEN, RED), 'box_purple': (PURPLE, YELLOW)}


def box(name, c, ribbon):
    W, H = 120, 124
    b = [rect(10, 44, 100, 74, 10, c), rect(10, 44, 100, 74, 10, 'none'),
         rect(4, 30, 112, 26, 8, light(c, 0.15)), rect(52, 30, 16, 88, 3, ribbon),
         path('M60 30 Q40 6 28 16 Q20 26 60 30 Z', ribbon), path('M60 30 Q80 6 92 16 Q100 26 60 30 Z', ribbon),
         circle(60, 30, 7, dark(ribbon, 0.9)), hi(26, 62, 9, 5, -20, 0.45),
         path('M14 58 H106', 'none', dark(c, 0.8), 4)]
    write('gifts/' + name, W, H, b)


def button():
    b = round_button(RED) + [rect(36, 56, 48, 34, 6, WHITE), rect(32, 46, 56, 14, 5, light(YELLOW, 0.3)),
                             rect(55, 46, 10, 44, 2, YELLOW), path('M60 46 Q48 30 42 38 Q40 44 60 46 Z', YELLOW),
                             path('M60 46 Q72 30 78 38 Q80 44 60 46 Z', YELLOW)]
    write('gui/button_gift', 120, 120, b)


def write_all():
    for name, (c, ribbon) in BOXES.items():
        box(name, c, ribbon)
    button()
