#!/usr/bin/python3
"""Draws every sprite sheet of the game and, when asked, the level's first map.

Run from the repository root:
    /usr/bin/python3 tools/make_art.py [--new-level] [--preview DIR]

Everything is drawn by code here, pixel by pixel, so the output is the same
on every run: there is no randomness apart from fixed-seed hashes.
--new-level writes the level's Tiled map (terrainFile/terrain.tmx and its
tileset) afresh from the rectangles below and converts it; without it the map
is left alone, since the level is edited in Tiled.
--preview DIR also writes enlarged previews of the sheets and of the level.
"""

import math
import os
import subprocess
import sys

from PIL import Image

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

OUTLINE = (34, 24, 40)


def hash2(a, b, seed=0):
    """Small deterministic integer hash, for picking tile variants."""
    h = (a * 374761393 + b * 668265263 + seed * 1442695041) & 0xFFFFFFFF
    h = ((h ^ (h >> 13)) * 1274126177) & 0xFFFFFFFF
    return h ^ (h >> 16)


# ---------------------------------------------------------------------------
# A tiny layered pixel canvas: shapes are sets of pixels, painted in order,
# each with a one-pixel dark rim so overlapping parts stay readable.

class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = {}

    def paint(self, mask, colour_of, outline=True):
        if outline:
            for (x, y) in mask:
                for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                    q = (x + dx, y + dy)
                    if q not in mask:
                        self.px[q] = OUTLINE
        for p in mask:
            self.px[p] = colour_of(p)

    def bounds(self):
        xs = [p[0] for p in self.px]
        ys = [p[1] for p in self.px]
        return min(xs), min(ys), max(xs), max(ys)

    def blit(self, img, ox, oy, dx=0, dy=0):
        for (x, y), c in self.px.items():
            x2, y2 = x + dx, y + dy
            if 0 <= x2 < self.w and 0 <= y2 < self.h:
                img.putpixel((ox + x2, oy + y2), c + (255,))
            else:
                raise ValueError("sprite pixel outside its cell: %r" % ((x2, y2),))


def seg_dist(px, py, ax, ay, bx, by):
    vx, vy = bx - ax, by - ay
    wx, wy = px - ax, py - ay
    L = vx * vx + vy * vy
    t = 0.0 if L == 0 else max(0.0, min(1.0, (wx * vx + wy * vy) / L))
    cx, cy = ax + t * vx, ay + t * vy
    return math.hypot(px - cx, py - cy), t


def capsule(a, b, r):
    x0 = int(math.floor(min(a[0], b[0]) - r - 1))
    x1 = int(math.ceil(max(a[0], b[0]) + r + 1))
    y0 = int(math.floor(min(a[1], b[1]) - r - 1))
    y1 = int(math.ceil(max(a[1], b[1]) + r + 1))
    out = set()
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            d, _ = seg_dist(x + 0.5, y + 0.5, a[0], a[1], b[0], b[1])
            if d <= r:
                out.add((x, y))
    return out


def ellipse(cx, cy, rx, ry):
    out = set()
    for y in range(int(cy - ry) - 1, int(cy + ry) + 2):
        for x in range(int(cx - rx) - 1, int(cx + rx) + 2):
            u = (x + 0.5 - cx) / rx
            v = (y + 0.5 - cy) / ry
            if u * u + v * v <= 1.0:
                out.add((x, y))
    return out


def shaded(mask, base, dark, light, dark_depth=1):
    """Colour function: light from the upper right, shadow on the left."""
    def colour(p):
        x, y = p
        for k in range(1, dark_depth + 1):
            if (x - k, y) not in mask:
                return dark
        if (x, y + 1) not in mask:
            return dark
        if (x + 1, y) not in mask or (x, y - 1) not in mask:
            return light
        return base
    return colour


# ---------------------------------------------------------------------------
# Player: a young explorer with a red scarf, drawn from a little skeleton so
# every strip is real motion. Cells are 48 x 48; the body fills about the
# middle 23 x 36 pixels with the feet on the bottom row.

P_CELL = 48
SKIN, SKIN_D, SKIN_L = (248, 204, 164), (212, 148, 112), (255, 226, 196)
HAIR, HAIR_D, HAIR_L = (126, 70, 36), (84, 44, 26), (176, 108, 56)
SHIRT, SHIRT_D, SHIRT_L = (44, 142, 124), (26, 94, 90), (92, 194, 156)
BACK_SHIRT, BACK_SHIRT_D = (30, 104, 96), (20, 72, 72)
PANTS, PANTS_D, PANTS_L = (64, 70, 120), (42, 46, 84), (92, 100, 156)
BACK_PANTS, BACK_PANTS_D = (46, 50, 90), (32, 34, 64)
BOOT, BOOT_D, BOOT_L = (122, 70, 42), (78, 44, 30), (162, 100, 62)
BELT, BUCKLE = (90, 56, 34), (246, 206, 84)
SCARF, SCARF_D, SCARF_L = (222, 58, 52), (150, 32, 42), (255, 124, 92)
EYE, EYE_W, BLUSH, MOUTH = (24, 20, 34), (255, 255, 255), (244, 150, 140), (150, 62, 60)

HIP_Y = 35.0
BOOT_TOE, BOOT_HEEL = 3.2, 1.6
THIGH, SHIN = 5.5, 5.2
UPPER_ARM, FOREARM = 4.4, 4.0
TORSO_LEN = 7.2


def vec(angle, length):
    """Direction measured from straight down, positive turning to the front."""
    return (math.sin(angle) * length, math.cos(angle) * length)


def add(a, b):
    return (a[0] + b[0], a[1] + b[1])


def draw_leg(cv, hip, thigh_a, knee_k, back, sole_tilt=1.0):
    """sole_tilt: how far the boot's sole turns with the shin (0 keeps it flat)."""
    knee = add(hip, vec(thigh_a, THIGH))
    shin_a = thigh_a - knee_k
    ankle = add(knee, vec(shin_a, SHIN))
    fwd = (math.cos(shin_a * sole_tilt), -math.sin(shin_a * sole_tilt))
    # sturdy boots, long at toe and heel, so the feet reach the ends of the
    # collision box (art pixels 12.5 to 35.5) when the explorer stands
    toe = (ankle[0] + fwd[0] * BOOT_TOE, ankle[1] + fwd[1] * BOOT_TOE)
    heel = (ankle[0] - fwd[0] * BOOT_HEEL, ankle[1] - fwd[1] * BOOT_HEEL)
    leg = capsule(hip, knee, 2.2) | capsule(knee, ankle, 2.0)
    boot = capsule(heel, toe, 1.7) | capsule(ankle, add(ankle, vec(shin_a, -1.5)), 2.0)
    leg -= boot
    if back:
        cv.paint(leg | boot, lambda p: BOOT_D if p in boot else
                 (BACK_PANTS_D if (p[0] - 1, p[1]) not in leg else BACK_PANTS))
    else:
        pc = shaded(leg, PANTS, PANTS_D, PANTS_L)
        bc = shaded(boot, BOOT, BOOT_D, BOOT_L)
        cv.paint(leg | boot, lambda p: bc(p) if p in boot else pc(p))


def draw_arm(cv, shoulder, arm_b, elbow_e, back):
    elbow = add(shoulder, vec(arm_b, UPPER_ARM))
    hand_c = add(elbow, vec(arm_b + elbow_e, FOREARM))
    sleeve = capsule(shoulder, elbow, 1.6) | capsule(elbow, hand_c, 1.5)
    hand = ellipse(hand_c[0], hand_c[1], 1.7, 1.7)
    sleeve -= hand
    if back:
        cv.paint(sleeve | hand, lambda p: SKIN_D if p in hand else
                 (BACK_SHIRT_D if (p[0] - 1, p[1]) not in sleeve else BACK_SHIRT))
    else:
        sc = shaded(sleeve, SHIRT, SHIRT_D, SHIRT_L)
        cv.paint(sleeve | hand, lambda p: (SKIN if (p[0] + 1, p[1]) in hand else SKIN_L)
                 if p in hand else sc(p))


def draw_torso(cv, hip, lean):
    top = add(hip, vec(math.pi - lean, TORSO_LEN))
    base = add(hip, vec(math.pi - lean, 1.5))
    body = capsule(base, top, 5.0)
    ux, uy = math.sin(lean), -math.cos(lean)      # unit vector up the spine

    def colour(p):
        along = (p[0] + 0.5 - hip[0]) * ux + (p[1] + 0.5 - hip[1]) * uy
        across = (p[0] + 0.5 - hip[0]) * -uy + (p[1] + 0.5 - hip[1]) * ux
        if 1.2 <= along < 2.8:
            return BUCKLE if 2.0 <= across < 3.6 else BELT
        return shaded(body, SHIRT, SHIRT_D, SHIRT_L, dark_depth=2)(p)
    cv.paint(body, colour)
    return top


def draw_head(cv, neck, blink=False, hair_lift=0):
    cx = round(neck[0] + 0.5) + 0.5
    cy = round(neck[1] - 6.0) + 0.5
    face = ellipse(cx, cy, 7.2, 6.4)
    hair = set()
    for (x, y) in face:
        fx, fy = x + 0.5 - cx, y + 0.5 - cy
        if fy < -1.6 + 0.45 * fx or (fx < -2.2 and fy < 3.2):
            hair.add((x, y))
    # spikes on the crown and a tuft at the back of the head
    spikes = [(-5, 2), (-3, 3 + hair_lift), (-1, 3 + hair_lift), (1, 2 + hair_lift), (3, 1)]
    top = min(y for (_, y) in face)
    for sx, sh in spikes:
        x = int(cx + sx - 0.5)
        for k in range(sh):
            hair.add((x, top - 1 - k + (1 if k and sx in (-5, 3) else 0)))
            if k < sh - 1:
                hair.add((x + 1, top - 1 - k))
    hair.add((int(cx - 8), int(cy + 1)))
    hair.add((int(cx - 8), int(cy)))
    head = face | hair

    def colour(p):
        x, y = p
        if p in hair:
            if (x, y - 1) not in head or (x + 1, y) not in head:
                return HAIR_L
            if (x - 1, y) not in head or (x, y + 1) not in head:
                return HAIR_D
            return HAIR
        if (x - 1, y) not in head or (x, y + 1) not in head:
            return SKIN_D
        return SKIN
    cv.paint(head, colour)
    ex, ey = int(cx + 2), int(cy)
    if blink:
        cv.px[(ex, ey + 1)] = EYE
        cv.px[(ex + 1, ey + 1)] = EYE
    else:
        cv.px[(ex, ey)] = EYE_W
        cv.px[(ex, ey + 1)] = EYE_W
        cv.px[(ex + 1, ey)] = EYE
        cv.px[(ex + 1, ey + 1)] = EYE
    cv.px[(ex - 1, ey - 2)] = HAIR_D          # eyebrow
    cv.px[(ex, ey - 2)] = HAIR_D
    cv.px[(ex, ey + 3)] = BLUSH
    cv.px[(ex + 3, ey + 3)] = MOUTH
    cv.px[(int(cx - 2), int(cy + 1))] = SKIN_D   # ear
    cv.px[(int(cx - 2), int(cy + 2))] = SKIN_D


def draw_scarf_tail(cv, neck, droop, wave, phase, length=5):
    start = (neck[0] - 3.0, neck[1] + 1.5)
    pts = [start]
    for k in range(1, length + 1):
        x = start[0] - 1.9 * k
        y = start[1] + droop * 1.7 * k + math.sin(phase + k * 1.1) * wave * min(k, 3) / 3
        pts.append((x, y))
    mask = set()
    for a, b in zip(pts, pts[1:]):
        mask |= capsule(a, b, 1.25)
    end = pts[-1]
    mask |= capsule(end, (end[0] - 1.2, end[1] + 1.4), 0.9)
    cv.paint(mask, shaded(mask, SCARF, SCARF_D, SCARF_L))


def draw_scarf_wrap(cv, neck, lean):
    ux, uy = math.sin(lean), -math.cos(lean)
    a = (neck[0] - 3.6 * -uy, neck[1] - 3.6 * ux)
    b = (neck[0] + 3.4 * -uy, neck[1] + 3.4 * ux)
    mask = capsule(a, b, 1.45)
    cv.paint(mask, shaded(mask, SCARF, SCARF_D, SCARF_L))


def player_frame(pose):
    """pose: dict of joint angles; returns a Canvas grounded on the bottom row."""
    cv = Canvas(P_CELL, P_CELL)
    lean = pose.get("lean", 0.0)
    dy = pose.get("breath", 0)
    hip = (25.0 + pose.get("hip_dx", 0.0), HIP_Y)
    top_hip = (hip[0], hip[1] + dy)
    neck_est = add(top_hip, vec(math.pi - lean, TORSO_LEN + 1.0))
    draw_scarf_tail(cv, neck_est, pose.get("scarf_droop", 0.5), pose.get("scarf_wave", 0.6),
                    pose.get("scarf_phase", 0.0), pose.get("scarf_len", 5))
    shoulder_back = add(add(top_hip, vec(math.pi - lean, TORSO_LEN - 1.5)), (-1.0, 0))
    draw_arm(cv, shoulder_back, *pose["arm_back"], back=True)
    tilt = pose.get("sole_tilt", 1.0)
    draw_leg(cv, (hip[0] - 0.8, hip[1]), *pose["leg_back"], back=True, sole_tilt=tilt)
    draw_leg(cv, (hip[0] + 0.8, hip[1]), *pose["leg_front"], back=False, sole_tilt=tilt)
    neck = draw_torso(cv, top_hip, lean)
    draw_head(cv, add(neck, (0.8, 0.0)), pose.get("blink", False), pose.get("hair_lift", 0))
    draw_scarf_wrap(cv, add(neck, (0.4, 0.6)), lean)
    shoulder_front = add(add(top_hip, vec(math.pi - lean, TORSO_LEN - 1.5)), (0.8, 0))
    draw_arm(cv, shoulder_front, *pose["arm_front"], back=False)
    return cv


def grounded_blit(img, cv, col, row, cell):
    """Places a frame so its lowest pixel sits on the cell's bottom row."""
    lowest = cv.bounds()[3]
    cv.blit(img, col * cell, row * cell, 0, (cell - 1) - lowest)


def walk_pose(i):
    p = i / 8.0

    def leg(q):
        q %= 1.0
        a = 0.55 * math.cos(2 * math.pi * q)
        k = 0.08 if q < 0.5 else 0.08 + 0.95 * math.sin(2 * math.pi * (q - 0.5))
        return (a, k)
    c = math.cos(2 * math.pi * p)
    return {
        "lean": 0.06, "hip_dx": -1.0,
        "leg_front": leg(p), "leg_back": leg(p + 0.5),
        "arm_front": (-0.55 * c, 0.35), "arm_back": (0.55 * c, 0.35),
        "scarf_droop": 0.35, "scarf_wave": 0.9, "scarf_phase": p * 2 * math.pi,
    }


def run_pose(i):
    p = i / 14.0

    def leg(q):
        q %= 1.0
        a = 0.18 + 0.8 * math.cos(2 * math.pi * q)
        if q < 0.4:
            k = 0.35
        else:
            u = (q - 0.4) / 0.6
            k = 0.35 + 1.75 * math.sin(math.pi * u ** 0.7)
        return (a, k)
    c = math.cos(2 * math.pi * p)
    return {
        "lean": 0.24, "hip_dx": -1.0,
        "leg_front": leg(p), "leg_back": leg(p + 0.5),
        "arm_front": (0.2 - 0.95 * c, 1.55), "arm_back": (0.2 + 0.95 * c, 1.55),
        "scarf_droop": -0.05, "scarf_wave": 1.0, "scarf_phase": p * 4 * math.pi,
        "scarf_len": 6,
    }


def idle_pose(i):
    breath = [0, 0, 1, 1, 1, 0][i]
    sway = [0.0, 0.03, 0.08, 0.1, 0.06, 0.02][i]
    return {
        "lean": 0.0, "breath": breath, "hip_dx": -1.0,
        # a wide stance: one boot forward, one back, under both ends of the box
        "leg_front": (0.5, 0.04), "leg_back": (-0.5, 0.04), "sole_tilt": 0.0,
        "arm_front": (0.12 + sway, 0.2), "arm_back": (-0.1 - sway, 0.2),
        "blink": i == 4,
        "scarf_droop": 0.75, "scarf_wave": 0.5, "scarf_phase": i * math.pi / 3, "scarf_len": 4,
    }


JUMP_POSES = {
    # Rising: arms swept back and down, a leg trailing and the scarf dragged
    # down. Falling: arms thrown up, legs
    # reaching for the ground, scarf and hair blown upward.
    "rise_fast": {"leg_front": (0.12, 0.1), "leg_back": (-0.45, 1.15),
                  "arm_front": (-0.55, 0.25), "arm_back": (-0.85, 0.3),
                  "scarf_droop": 1.0, "scarf_wave": 0.3, "scarf_len": 5},
    "rise_fast2": {"leg_front": (0.3, 0.35), "leg_back": (-0.35, 1.25),
                   "arm_front": (-0.35, 0.4), "arm_back": (-0.7, 0.35),
                   "scarf_droop": 0.9, "scarf_wave": 0.4, "scarf_phase": 1.0, "scarf_len": 5},
    "rise_slow": {"leg_front": (0.65, 0.95), "leg_back": (-0.05, 1.2),
                  "arm_front": (0.5, 0.8), "arm_back": (-0.35, 0.5),
                  "scarf_droop": 0.6, "scarf_wave": 0.6, "scarf_phase": 2.0, "scarf_len": 5},
    "near_top": {"leg_front": (0.95, 1.6), "leg_back": (0.35, 1.7),
                 "arm_front": (1.35, 0.8), "arm_back": (0.6, 0.7),
                 "scarf_droop": 0.25, "scarf_wave": 0.8, "scarf_phase": 3.0, "scarf_len": 5},
    "apex": {"leg_front": (1.15, 1.95), "leg_back": (0.55, 1.95),
             "arm_front": (1.5, 0.3), "arm_back": (-1.4, -0.2), "hair_lift": 1,
             "scarf_droop": 0.0, "scarf_wave": 1.0, "scarf_phase": 4.0, "scarf_len": 5},
    "fall_start": {"leg_front": (0.6, 0.9), "leg_back": (0.0, 0.7),
                   "arm_front": (1.7, 0.2), "arm_back": (-1.9, 0.2), "hair_lift": 1,
                   "scarf_droop": -0.35, "scarf_wave": 0.8, "scarf_phase": 5.0, "scarf_len": 5},
    "fall_fast": {"leg_front": (0.28, 0.25), "leg_back": (-0.22, 0.4),
                  "arm_front": (1.95, 0.25), "arm_back": (-2.4, 0.3), "hair_lift": 2,
                  "scarf_droop": -0.95, "scarf_wave": 0.5, "scarf_phase": 0.5, "scarf_len": 5},
}


def make_player():
    img = Image.new("RGBA", (10 * P_CELL, 12 * P_CELL), (0, 0, 0, 0))
    for i in range(6):
        grounded_blit(img, player_frame(idle_pose(i)), i, 4, P_CELL)
    for i in range(8):
        grounded_blit(img, player_frame(walk_pose(i)), i, 3, P_CELL)
    for i in range(14):
        col, row = (i, 7) if i < 10 else (i - 10, 8)
        grounded_blit(img, player_frame(run_pose(i)), col, row, P_CELL)
    grounded_blit(img, player_frame(JUMP_POSES["rise_fast"]), 0, 9, P_CELL)
    for col, name in enumerate(["rise_fast2", "rise_slow", "near_top",
                                "apex", "fall_start", "fall_fast"]):
        grounded_blit(img, player_frame(JUMP_POSES[name]), col, 10, P_CELL)
    return img


# ---------------------------------------------------------------------------
# Enemy: a small purple slime in 24 x 24 cells.

E_CELL = 24
SLIME, SLIME_D, SLIME_L, SLIME_OUT = (162, 92, 212), (112, 58, 164), (206, 148, 242), (48, 22, 70)


def slime_frame(w, h, lean=0.0, lift=0, blink=False):
    cv = Canvas(E_CELL, E_CELL)
    bottom = E_CELL - 1 - lift
    cx = E_CELL / 2.0
    body = set()
    for y in range(bottom - int(h) - 1, bottom + 1):
        t = (bottom + 0.5 - (y + 0.5)) / h          # 0 at the base, 1 at the crown
        if t > 1.0:
            continue
        half = (w / 2.0) * math.sqrt(max(0.0, 1.0 - max(0.0, t - 0.25) ** 2 / 0.5625))
        mid = cx + lean * t
        if half < 1.6:
            continue
        for x in range(int(mid - half) - 1, int(mid + half) + 2):
            if abs(x + 0.5 - mid) <= half:
                body.add((x, y))
    body = {p for p in body if p[1] <= bottom - 1}
    rim = set()
    for (x, y) in body:
        for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
            if (x + dx, y + dy) not in body:
                rim.add((x, y))
    top = min(y for (_, y) in body)
    for p in body:
        if p in rim:
            cv.px[p] = SLIME_OUT
        elif (p[0] - 1, p[1]) in rim or p[1] >= bottom - 2:
            cv.px[p] = SLIME_D
        else:
            cv.px[p] = SLIME
    # shine on the upper left and two eyes looking right
    hx = int(cx + lean * 0.8 - w / 4.0)
    for q in ((hx, top + 2), (hx + 1, top + 2), (hx, top + 3)):
        if q in body and q not in rim:
            cv.px[q] = SLIME_L
    ey = top + max(3, int(h * 0.4))
    right = max(x for (x, y) in body if y == ey + 1)
    ex = right - 6                       # both eyes sit inside the rim
    def put(q, c):
        if q in body:
            cv.px[q] = c
    for e in (ex, ex + 4):
        if blink:
            put((e, ey + 1), SLIME_OUT)
            put((e + 1, ey + 1), SLIME_OUT)
        else:
            for yy in (ey, ey + 1, ey + 2):
                put((e, yy), (255, 255, 255))
                put((e + 1, yy), SLIME_OUT if yy > ey else (255, 255, 255))
    if ey + 4 < bottom:
        put((ex + 2, ey + 3), SLIME_OUT)
        put((ex + 3, ey + 3), SLIME_OUT)
    return cv


def make_enemy():
    img = Image.new("RGBA", (8 * E_CELL, 3 * E_CELL), (0, 0, 0, 0))
    # idle, row 1: slow breathing squash (its first four cells also close the run)
    for i in range(8):
        s = math.sin(2 * math.pi * i / 8)
        slime_frame(16 + 1.6 * s, 11 - 1.4 * s, blink=(i == 6)).blit(img, i * E_CELL, E_CELL)
    # walk, row 2 columns 0-3: creeping forward
    for i, (lean, w, h) in enumerate([(1, 16, 11), (2.5, 17, 10), (1.5, 16, 11), (0, 15, 12)]):
        slime_frame(w, h, lean=lean).blit(img, i * E_CELL, 2 * E_CELL)
    # run, row 2 columns 4-7 then row 0: a hop, before the landing wobble of row 1
    hop = [(18, 8, 1.0, 0), (13, 14, 2.0, 0), (13, 14, 2.5, 2), (14, 13, 2.5, 4),
           (15, 12, 2.0, 5), (15, 11, 1.5, 5), (15, 12, 1.0, 4), (14, 13, 0.5, 2),
           (15, 12, 0.5, 1), (19, 7, 0.5, 0), (18, 8, 0.5, 0), (17, 9, 0.5, 0)]
    for i, (w, h, lean, lift) in enumerate(hop):
        col, row = (4 + i, 2) if i < 4 else (i - 4, 0)
        slime_frame(w, h, lean=lean, lift=lift).blit(img, col * E_CELL, row * E_CELL)
    return img


# ---------------------------------------------------------------------------
# Terrain: 8 x 8 tiles on a 10 x 10 sheet. Block type b is the tile in
# column b mod 10, row b div 10. Tile 0 stays empty (code 0 is no block).

T_PAL = {
    "G": (128, 208, 82), "g": (80, 170, 60), "h": (48, 122, 52),
    "D": (178, 120, 72), "d": (144, 92, 54), "e": (112, 68, 42), "f": (80, 48, 32),
    "p": (160, 156, 150), "q": (112, 108, 106),
    "S": (172, 174, 188), "s": (130, 132, 148), "t": (96, 98, 116), "u": (64, 64, 82),
    "W": (224, 172, 104), "w": (182, 124, 66), "v": (130, 82, 44), "n": (72, 46, 32),
    "y": (250, 226, 90), "r": (232, 92, 120),
}

GRASS_TOP = [
    "GGGgGGGG",
    "gGggggGg",
    "gghggghg",
    "hhdhhdhh",
    "dedddded",
    "dddDdddd",
    "ddedddDd",
    "dddddddd",
]
DIRT = [
    "dddddedd",
    "dDdddddd",
    "ddddeddD",
    "dddddddd",
    "deddDddd",
    "ddddddde",
    "dDdedddd",
    "dddddddd",
]


def flip(rows):
    return [r[::-1] for r in rows]


def with_left_side(rows, top_rows=0):
    out = []
    for i, r in enumerate(rows):
        if i < top_rows:
            out.append(r)
        else:
            out.append(("f" if i % 3 else "e") + ("e" if i % 4 == 1 else r[1]) + r[2:])
    return out


def with_bottom(rows):
    out = list(rows[:6])
    out.append("".join("e" if (k % 3) else r for k, r in enumerate(rows[6])))
    out.append("ffffffff")
    return out


TILES = {
    1: GRASS_TOP,
    2: [".GGgGGGG", "GgggggGg", "gghggghg", "ghdhhdhh"] + with_left_side(GRASS_TOP)[4:],
    4: DIRT,
    5: ["dddddddd", "ddpqddDd", "dpqqdddd", "ddqdddDd",
        "dddddddd", "dedddpdd", "ddDddqdd", "dddddddd"],
    6: ["dddedddd", "ddeddDdd", "deddeddd", "dddedded",
        "dDdddedd", "dddddedd", "deddddde", "dddDdddd"],
    7: with_left_side(DIRT),
    9: with_bottom(DIRT),
    12: ["sssStsss", "SsssutSs", "ssssusss", "uuuuuuuu",
         "sStsssss", "ssusSsss", "ssussstS", "uuuuuuuu"],
    13: ["ssSstsss", "SsssutSs", "stssusts", "uuuuuuuu",
         "sStsssss", "tsusSsts", "ssussstS", "uuuuuuuu"],
    14: ["GGgGGGgG", "ggghgggg", "hghuuhgh", "uuuuuuuu",
         "sStsssss", "ssusSsss", "ssussstS", "uuuuuuuu"],
    15: ["nWWWWWWW", "nwwvwwww", "nwwwwwvw", "nvwwwwww",
         "nwwwvwww", "nwwwwwwv", "nvvvvvvv", "nnnnnnnn"],
    16: ["WWWWWWWW", "wwwvwwww", "wwwwwwvw", "wvwwwwww",
         "wwwwvwww", "wwwwwwwv", "vvvvvvvv", "nnnnnnnn"],
    19: ["GGGgGyGG", "gGggyryg", "gghggygg", "hhdhhdhh",
         "dedddded", "dddDdddd", "ddedddDd", "dddddddd"],
}
TILES[3] = flip(TILES[2])
TILES[8] = flip(TILES[7])
TILES[10] = with_bottom(TILES[7])[:7] + [".fffffff"]     # rounded outer corner
TILES[11] = flip(TILES[10])
TILES[17] = flip(TILES[15])
TILES[18] = [".GGgGGG.", "GgggggGg", "gghggghg", "ghdhhdhg"] + \
    [r[:7] + ("f" if i % 3 else "e") for i, r in enumerate(with_left_side(GRASS_TOP)[4:])]

TILE_NAMES = {
    1: "grass top",
    2: "grass top, left end",
    3: "grass top, right end",
    4: "dirt",
    5: "dirt with pebbles",
    6: "dark dirt",
    7: "dirt, left face",
    8: "dirt, right face",
    9: "dirt underside",
    10: "dirt underside, left corner",
    11: "dirt underside, right corner",
    12: "stone bricks",
    13: "cracked stone bricks",
    14: "stone bricks with a mossy top",
    15: "wooden platform, left end",
    16: "wooden platform, middle",
    17: "wooden platform, right end",
    18: "grass top, both ends (narrow column)",
    19: "grass top with a flower",
}


def make_terrain():
    img = Image.new("RGBA", (80, 80), (0, 0, 0, 0))
    for code, rows in TILES.items():
        assert len(rows) == 8 and all(len(r) == 8 for r in rows), code
        ox, oy = (code % 10) * 8, (code // 10) * 8
        for y, r in enumerate(rows):
            for x, ch in enumerate(r):
                if ch != ".":
                    img.putpixel((ox + x, oy + y), T_PAL[ch] + (255,))
    return img


# ---------------------------------------------------------------------------
# Clouds: 8 x 8 cells on a 20 x 20 sheet, one cloud filling each shape block.

# The small clouds are drawn by hand; W white, L light, S shade, D deep shade.
SMALL_CLOUDS = {
    (0, 0): ["................",
             ".....WWWW.......",
             "...WWWWWWWWW....",
             "..WWWWWWWWWWWW..",
             ".WWWWWWWWWWWWWW.",
             ".LWWWWWWWWWWWLL.",
             "..SLLLLLLLLLLS..",
             "...DDSSSSSSDD..."],
    (2, 0): ["................",
             "..........WWW...",
             "...WWW...WWWWW..",
             "..WWWWWWWWWWWWW.",
             ".WWWWWWWWWWWWWW.",
             ".LWWWWWWWWWWWWL.",
             "..SLLLLLLLLLLS..",
             "...DDSSSSSSDD..."],
    (4, 0): ["........",
             "...WW...",
             "..WWWWW.",
             ".WWWWWW.",
             ".WWWWWW.",
             ".LWWWWL.",
             "..SLLS..",
             "...DD..."],
    (5, 0): ["........................",
             "........WWWW............",
             "....WWWWWWWWWW...WWW....",
             "..WWWWWWWWWWWWWWWWWWWW..",
             ".WWWWWWWWWWWWWWWWWWWWWW.",
             ".LWWWWWWWWWWWWWWWWWWWWL.",
             "..SLLLLLLLWWWWLLLLLLLS..",
             "...DDSSSSSSSSSSSSSSDD..."],
}
CLOUD_COLOURS = {"W": (255, 255, 255), "L": (230, 238, 250), "S": (196, 212, 234), "D": (166, 186, 216)}
C_WHITE, C_LIGHT, C_SHADE, C_DEEP = (CLOUD_COLOURS[k] for k in "WLSD")

# The big cloud is built from puffs on a flat base:
# (left cell, top cell, cells wide, cells high, base line, base from x0 to x1, puffs (cx, cy, r))
BIG_CLOUD = (2, 1, 6, 3, 22.5, (4.0, 44.0), [(6.8, 13.0, 6.2), (15.0, 11.0, 7.5), (24.0, 9.5, 9.0),
                                            (33.5, 11.0, 7.8), (41.3, 13.2, 6.2)])


def draw_cloud(img, left, top, cw, ch, base, span, puffs):
    w, h = cw * 8, ch * 8
    slab_r = 3.0 if ch > 1 else 1.5
    inside = set()
    for y in range(h):
        for x in range(w):
            px, py = x + 0.5, y + 0.5
            if py > base:
                continue          # clouds sit on a flat underside
            in_puff = any((px - cx) ** 2 + (py - cy) ** 2 <= r * r for cx, cy, r in puffs)
            d, _ = seg_dist(px, py, span[0], base - slab_r, span[1], base - slab_r)
            if in_puff or d <= slab_r:
                inside.add((x, y))
    lowest = max(y for _, y in inside)
    for (x, y) in inside:
        if (x, y + 1) not in inside:
            c = C_DEEP
        elif (x, y + 2) not in inside:
            c = C_SHADE
        elif (x, y - 1) not in inside:
            c = C_WHITE
        elif y >= lowest - (4 if ch > 1 else 2):
            c = C_LIGHT
        else:
            c = C_WHITE
        img.putpixel((left * 8 + x, top * 8 + y), c + (255,))


def make_clouds():
    img = Image.new("RGBA", (160, 160), (0, 0, 0, 0))
    for (col, row), rows in SMALL_CLOUDS.items():
        for y, line in enumerate(rows):
            for x, ch in enumerate(line):
                if ch != ".":
                    img.putpixel((col * 8 + x, row * 8 + y), CLOUD_COLOURS[ch] + (255,))
    draw_cloud(img, *BIG_CLOUD)
    return img


# ---------------------------------------------------------------------------
# The desktop icon: the explorer's first idle frame on a rounded patch of sky,
# in the hicolor theme's usual sizes, each pixel for pixel: small sizes show
# less of the explorer rather than a blur.

ICON_SKY = (89, 178, 255)
ICON_SIZES = (16, 24, 32, 48, 64, 128, 256)


def icon_tile(frame, size, left, top, radius):
    """The size x size window of frame at (left, top) over a rounded sky tile."""
    def inside(x, y):
        cx = min(max(x, radius), size - 1 - radius)
        cy = min(max(y, radius), size - 1 - radius)
        return (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius + radius
    img = Image.new("RGBA", (size, size), ICON_SKY + (255,))
    img.alpha_composite(frame.crop((left, top, left + size, top + size)))
    for y in range(size):
        for x in range(size):
            if not inside(x, y):
                img.putpixel((x, y), (0, 0, 0, 0))
            elif not all(inside(x + dx, y + dy) for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1))):
                img.putpixel((x, y), OUTLINE + (255,))
    return img


def make_icons():
    """{size: icon}: the head alone at 16, head and scarf at 24, the whole body at
    48, and from the knees up at 32 and its multiples."""
    frame = Image.new("RGBA", (P_CELL, P_CELL), (0, 0, 0, 0))
    grounded_blit(frame, player_frame(idle_pose(0)), 0, 0, P_CELL)
    bust = icon_tile(frame, 32, 7, 12, 5)
    icons = {16: icon_tile(frame, 16, 18, 14, 3), 24: icon_tile(frame, 24, 12, 12, 4),
             48: icon_tile(frame, 48, -1, 6, 7)}
    for size in ICON_SIZES:
        if size % 32 == 0:
            icons[size] = bust.resize((size, size), Image.NEAREST)
    return icons


# ---------------------------------------------------------------------------
# The level, as rectangles. It may be edited in Tiled afterwards
# (terrainFile/terrain.tmx); --new-level writes that map afresh from the
# rectangles below, then each cell gets the tile that fits its neighbours
# (grass or moss on exposed tops, faces on open sides, undersides on open
# bottoms). Ceilings out of a jump's reach keep bare bricks on top, so that
# no top a player cannot reach looks like a ledge.
#
# Rows count down from the top (row r spans y = 32 r to 32 r + 32), columns
# sit at x = 31.68 c. A jump lifts the player's feet about 6 rows and its box
# is 4.4 rows tall, so every climb is at most 4 rows and every floor keeps 5
# empty rows above it under any ceiling or shelf.

LEVEL_W, LEVEL_H = 590, 78
GROUND, STONE, PLANK = "g", "s", "p"
CEILING = "c"                      # stone out of a jump's reach: no moss on its top
LEFT_FACE = 28                     # the start wall's last column: its face at x = 919.04
END_WALL = 525                     # the end wall's first column


def build_level():
    m = [[None] * LEVEL_W for _ in range(LEVEL_H)]

    def fill(mat, c0, c1, r0, r1):
        for r in range(r0, r1 + 1):
            for c in range(c0, c1 + 1):
                m[r][c] = mat

    def ground(c0, c1, top, mat=GROUND):
        """Solid ground from row top down to the map's last row."""
        fill(mat, c0, c1, top, LEVEL_H - 1)

    def stone_ground(c0, c1, top):
        ground(c0, c1, top)
        fill(STONE, c0, c1, top, top + 1)

    # The left end: rock from column 0 to a cliff right behind the start, with
    # the hidden creature's cave sealed inside it; the cliff rises to the
    # map's top, so no view shows what lies past it.
    ground(0, LEFT_FACE, 0)
    fill(None, 2, 9, 64, 70)
    # The start plateau (the player lands on row 53) under a stone overhang.
    ground(LEFT_FACE + 1, 62, 53)
    fill(CEILING, 40, 46, 45, 46)
    # Stairs up to the second plateau.
    ground(63, 70, 51)
    ground(71, 77, 49)
    ground(78, 110, 48)
    # The valley: down to a floor under a stone ceiling and up again. The
    # camera shows only 6 rows below the feet and half a screen (32 columns)
    # ahead, so no ground within 33 columns of the end of a place to stand lies
    # more than 5 rows lower: a step down of 4 rows is 33 columns wide. The
    # ceiling's top is 7 rows over the steps beside it, out of a jump's reach,
    # and a jump from the floor bumps into its underside.
    ground(111, 143, 51)
    ground(144, 176, 55)
    fill(CEILING, 151, 165, 44, 45)
    ground(177, 209, 51)
    # The third plateau: a pit 4 rows deep, a mesa with a wooden shelf on its
    # side, a pillar; the mesa stands 33 columns clear of the pit.
    ground(210, 298, 48)
    fill(None, 217, 224, 48, 51)
    fill(GROUND, 258, 272, 44, 47)
    fill(PLANK, 273, 279, 45, 45)
    fill(STONE, 292, 293, 45, 47)
    # Stone ruins: stairs of one row up to a terrace under a stone roof 7 rows
    # over it, down again, a pillar.
    for k in range(3):
        stone_ground(299 + 7 * k, 305 + 7 * k, 47 - k)
    stone_ground(320, 333, 44)
    fill(CEILING, 323, 330, 37, 38)
    for k in range(3):
        stone_ground(334 + 7 * k, 340 + 7 * k, 45 + k)
    stone_ground(355, 369, 48)
    fill(STONE, 361, 362, 45, 47)
    # Rolling hills down to a floor, a wooden shelf 4 rows over it (as wide as
    # the look ahead from the plateau's end), and the high plateau 4 rows over
    # the shelf, under a stone arch.
    ground(370, 382, 49)
    ground(383, 395, 47)
    ground(396, 408, 49)
    ground(409, 457, 52)
    fill(PLANK, 425, 457, 48, 48)
    ground(458, 489, 44)
    fill(CEILING, 470, 476, 36, 37)
    # Down to the last stretch, past a last pillar, to the end wall.
    ground(490, END_WALL - 1, 48)
    fill(STONE, 505, 506, 45, 47)
    # The right end: rock from the end wall to the map's edge, as high.
    ground(END_WALL, LEVEL_W - 1, 0)
    return m


def tile_codes(m):
    H, W = len(m), len(m[0])

    def solid(r, c):
        if c < 0 or c >= W or r >= H:
            return True
        if r < 0:
            return False
        return m[r][c] is not None

    def buried(r, c):
        """Solid cells above (r, c) up to the nearest air."""
        k = 0
        while r - k - 1 >= 0 and m[r - k - 1][c] is not None:
            k += 1
        return k

    rows = []
    for r in range(H):
        row = []
        for c in range(W):
            mat = m[r][c]
            if mat is None:
                row.append(0)
                continue
            up, down = solid(r - 1, c), solid(r + 1, c)
            left, right = solid(r, c - 1), solid(r, c + 1)
            h = hash2(r, c, 7)
            if mat == PLANK:
                code = 15 if not left else 17 if not right else 16
            elif mat == STONE and not up:
                code = 14
            elif mat in (STONE, CEILING):
                code = 13 if h % 5 == 0 else 12
            elif not up:
                if not left and not right:
                    code = 18
                elif not left:
                    code = 2
                elif not right:
                    code = 3
                else:
                    code = 19 if h % 11 == 0 else 1
            elif not down:
                code = 10 if not left else 11 if not right else 9
            elif not left:
                code = 7
            elif not right:
                code = 8
            elif buried(r, c) < 5:
                code = 5 if h % 9 == 0 else 6 if h % 7 == 0 else 4
            else:
                code = 5 if h % 6 == 0 else 4 if h % 4 == 0 else 6   # darker deep down
            row.append(code)
        rows.append(row)
    return rows


TILESET = """<?xml version="1.0" encoding="UTF-8"?>
<tileset version="1.8" tiledversion="1.8.2" name="dirt" tilewidth="8" tileheight="8" tilecount="100" columns="10">
 <image source="../art/terrain/dirt.png" width="80" height="80"/>
</tileset>
"""


def write_map(rows, folder):
    """The level as a Tiled map over the terrain tileset (tile id c is code c)."""
    with open(os.path.join(folder, "dirt.tsx"), "w", newline="\n") as f:
        f.write(TILESET)
    h, w = len(rows), len(rows[0])
    csv = ",\n".join(",".join(str(c + 1 if c else 0) for c in row) for row in rows)
    with open(os.path.join(folder, "terrain.tmx"), "w", newline="\n") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n'
                '<map version="1.8" tiledversion="1.8.2" orientation="orthogonal" '
                'renderorder="right-down" width="%d" height="%d" tilewidth="8" tileheight="8" '
                'infinite="0" nextlayerid="2" nextobjectid="1">\n'
                ' <tileset firstgid="1" source="dirt.tsx"/>\n'
                ' <layer id="1" name="terrain" width="%d" height="%d">\n'
                '  <data encoding="csv">\n%s\n</data>\n </layer>\n</map>\n' % (w, h, w, h, csv))


def read_level(path):
    with open(path) as f:
        return [[int(v) for v in line.split()] for line in f]


# ---------------------------------------------------------------------------

def preview(outdir, sheets, rows):
    os.makedirs(outdir, exist_ok=True)
    sky = (89, 178, 255, 255)
    parts = []
    for img in sheets:
        big = img.resize((img.width * 4, img.height * 4), Image.NEAREST)
        bg = Image.new("RGBA", big.size, sky)
        parts.append(Image.alpha_composite(bg, big))
    width = max(p.width for p in parts)
    height = sum(p.height for p in parts) + 16 * len(parts)
    sheet = Image.new("RGBA", (width, height), (40, 40, 40, 255))
    y = 0
    for p in parts:
        sheet.paste(p, (0, y))
        y += p.height + 16
    sheet.save(os.path.join(outdir, "art_preview.png"))

    terrain = sheets[2]
    lvl = Image.new("RGBA", (len(rows[0]) * 8, len(rows) * 8), sky)
    for r, row in enumerate(rows):
        for c, code in enumerate(row):
            if code:
                tile = terrain.crop(((code % 10) * 8, (code // 10) * 8,
                                     (code % 10) * 8 + 8, (code // 10) * 8 + 8))
                lvl.alpha_composite(tile, (c * 8, r * 8))
    # the player standing where the game starts it, one block = 8 preview pixels
    s = 8 / 32.0
    player = sheets[0].crop((0, 4 * 48, 48, 5 * 48))
    lvl.alpha_composite(player, (int(900 * s / 0.99), int(1500 * s)))
    lvl.save(os.path.join(outdir, "level_preview.png"))


def main():
    args = sys.argv[1:]
    player, enemy, terrain, clouds = make_player(), make_enemy(), make_terrain(), make_clouds()
    outputs = [
        ("art/player/playerAnim.png", player),
        ("art/hostiles/enemyAnim1.png", enemy),
        ("art/terrain/dirt.png", terrain),
        ("art/background/CloudsBDayZorvellin.png", clouds),
    ]
    icons = [("art/icons/hicolor/%dx%d/apps/quarrydelve.png" % (size, size), img)
             for size, img in make_icons().items()]
    for rel, img in outputs + icons:
        path = os.path.join(ROOT, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        img.save(path, optimize=True)
    folder = os.path.join(ROOT, "terrainFile")
    if "--new-level" in args:
        # Overwrites the Tiled map, and with it any edits made in Tiled.
        write_map(tile_codes(build_level()), folder)
        subprocess.run([sys.executable, os.path.join(ROOT, "tools", "level_from_tiled.py"),
                        os.path.join(folder, "terrain.tmx"), os.path.join(folder, "terrain.txt")],
                       check=True)
    rows = read_level(os.path.join(folder, "terrain.txt"))
    blocks = sum(1 for row in rows for v in row if v)
    used = sorted({v for row in rows for v in row if v})
    print("level: %d columns, %d rows, %d blocks, codes %s" % (len(rows[0]), len(rows), blocks, used))
    if "--preview" in args:
        preview(args[args.index("--preview") + 1], [img for _, img in outputs], rows)


if __name__ == "__main__":
    main()
