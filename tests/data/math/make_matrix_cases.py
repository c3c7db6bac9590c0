#!/usr/bin/python3
"""Writes matrix_cases.txt: reference results computed with numpy (float64) for the Matrix44 tests.

Every matrix is written as 16 numbers in column-major order (element (r, c) at 4c + r), points
are multiplied on the right (M p). Rotations turn clockwise seen from the tip of the axis, that is
counter-clockwise by -angle in the usual right-handed sense. Run with /usr/bin/python3 (numpy).
"""
import numpy as np

rng = np.random.default_rng(20261214)


def f32(values):
    return np.asarray(values, dtype=np.float32).astype(np.float64)


def flat(M):
    return [float(v) for v in np.asarray(M).flatten(order="F")]


def fmt(values):
    return " ".join("%.9g" % v for v in values)


def random_matrix(scale=4.0):
    return f32(rng.uniform(-scale, scale, (4, 4)))


def rotation(axis, angle):
    """Matrix of the engine's rotation about axis by angle (clockwise from the axis tip)."""
    u = axis / np.linalg.norm(axis)
    a = -angle
    K = np.array([[0, -u[2], u[1]], [u[2], 0, -u[0]], [-u[1], u[0], 0]])
    return np.eye(3) + np.sin(a) * K + (1 - np.cos(a)) * (K @ K)


def affine(block, t):
    M = np.eye(4)
    M[:3, :3] = block
    M[:3, 3] = t
    return M


lines = []
lines.append("# kind followed by its inputs and the numpy results; see make_matrix_cases.py")

for _ in range(40):
    A, B = random_matrix(), random_matrix()
    lines.append("product " + fmt(flat(A) + flat(B) + flat(A @ B)))

count = 0
while count < 40:
    A = random_matrix()
    if np.linalg.cond(A) > 50:
        continue
    count += 1
    lines.append("inverse " + fmt(flat(A) + flat(np.linalg.inv(A)) + [np.linalg.det(A)]))

count = 0
while count < 40:
    M = random_matrix()
    p = f32(rng.uniform(-10, 10, 3))
    h = M @ np.append(p, 1.0)
    if abs(h[3]) < 0.5:
        continue
    count += 1
    r44 = h[:3] / h[3]
    r33 = M[:3, :3] @ p
    r34 = M[:3, :3] @ p + M[:3, 3]
    lines.append("transform " + fmt(flat(M) + list(p) + list(r44) + list(r33) + list(r34)))

for _ in range(20):
    axis = f32(rng.uniform(-1, 1, 3))
    angle = float(f32(rng.uniform(-np.pi, np.pi)))
    R = affine(rotation(axis, angle), np.zeros(3))
    lines.append("rotation " + fmt(list(axis) + [angle] + flat(R)))

for _ in range(20):
    t = f32(rng.uniform(-10, 10, 3))
    axis = f32(rng.uniform(-1, 1, 3))
    angle = float(f32(rng.uniform(-np.pi, np.pi)))
    scale = f32(rng.uniform(0.2, 3, 3) * rng.choice([-1, 1], 3))
    shear = f32(rng.uniform(-1, 1, 3))
    H = np.array([[1, shear[0], shear[1] + shear[0] * shear[2]], [0, 1, shear[2]], [0, 0, 1]])
    M = affine(rotation(axis, angle) @ H @ np.diag(scale), t)
    lines.append("transfo " + fmt(list(t) + list(axis) + [angle] + list(scale) + list(shear) + flat(M)))

for _ in range(10):
    l, b = f32(rng.uniform(-3, -0.5, 2))
    r, t = f32(rng.uniform(0.5, 3, 2))
    n = float(f32(rng.uniform(0.1, 2)))
    fa = float(f32(rng.uniform(10, 1000)))
    M = np.array([[2 * n / (r - l), 0, (r + l) / (r - l), 0],
                  [0, 2 * n / (t - b), (t + b) / (t - b), 0],
                  [0, 0, -(fa + n) / (fa - n), -2 * fa * n / (fa - n)],
                  [0, 0, -1, 0]])
    lines.append("frustum " + fmt([l, r, b, t, n, fa] + flat(M)))

for zero_to_one in (0, 1):
    for _ in range(10):
        half = float(f32(rng.uniform(0.2, 1.2)))
        aspect = float(f32(rng.uniform(0.5, 2.5)))
        n = float(f32(rng.uniform(0.1, 2)))
        fa = float(f32(rng.uniform(10, 1000)))
        f = 1 / np.tan(half)
        if zero_to_one:
            m22, m23 = fa / (n - fa), n * fa / (n - fa)
        else:
            m22, m23 = (fa + n) / (n - fa), 2 * fa * n / (n - fa)
        M = np.array([[f / aspect, 0, 0, 0], [0, f, 0, 0], [0, 0, m22, m23], [0, 0, -1, 0]])
        lines.append("perspective " + fmt([half, aspect, n, fa, zero_to_one] + flat(M)))

for zero_to_one in (0, 1):
    for _ in range(10):
        lo = f32(rng.uniform(-10, -1, 2))
        hi = f32(rng.uniform(1, 10, 2))
        n = float(f32(rng.uniform(-5, 1)))
        fa = float(f32(rng.uniform(10, 100)))
        if zero_to_one:
            m22, m23 = -1 / (fa - n), -n / (fa - n)
        else:
            m22, m23 = -2 / (fa - n), -(fa + n) / (fa - n)
        M = np.array([[2 / (hi[0] - lo[0]), 0, 0, -(hi[0] + lo[0]) / (hi[0] - lo[0])],
                      [0, 2 / (hi[1] - lo[1]), 0, -(hi[1] + lo[1]) / (hi[1] - lo[1])],
                      [0, 0, m22, m23], [0, 0, 0, 1]])
        lines.append("ortho " + fmt(list(lo) + list(hi) + [n, fa, zero_to_one] + flat(M)))

with open("matrix_cases.txt", "w") as out:
    out.write("\n".join(lines) + "\n")
