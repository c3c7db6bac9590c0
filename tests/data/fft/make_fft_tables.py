#!/usr/bin/python3
"""Writes the Fourier transform reference tables used by the engine tests, with numpy.

Run from this folder with the system python that has numpy: /usr/bin/python3 make_fft_tables.py

ifft2_<N>.txt   N, then N*N input values "re im" (float32, row after row), then N*N lines of
                numpy.fft.ifft2(input).real at row y, column x (y major). numpy scales by 1/N^2 and
                has no sign pattern; the tests apply both.
fft_<name>.txt  sample count, bytes per sample, the samples (one per line, signed), then for each
                k in 0..N-1 "re im" of numpy.fft.fft(samples)[k].
"""
import numpy as np

rng = np.random.default_rng(20261214)


def write_ifft2(n):
    grid = (rng.standard_normal((n, n)) + 1j * rng.standard_normal((n, n))).astype(np.complex64)
    expected = np.fft.ifft2(grid.astype(np.complex128)).real
    with open(f"ifft2_{n}.txt", "w") as out:
        out.write(f"{n}\n")
        for value in grid.reshape(-1):
            out.write(f"{float(value.real):.9g} {float(value.imag):.9g}\n")
        for value in expected.reshape(-1):
            out.write(f"{value:.17g}\n")


def write_fft(name, samples, bytes_per_sample):
    spectrum = np.fft.fft(samples.astype(np.float64))
    with open(f"fft_{name}.txt", "w") as out:
        out.write(f"{len(samples)} {bytes_per_sample}\n")
        for value in samples:
            out.write(f"{int(value)}\n")
        for value in spectrum:
            out.write(f"{value.real:.17g} {value.imag:.17g}\n")


for n in (2, 8, 64):
    write_ifft2(n)

write_fft("noise16_1024", rng.integers(-32768, 32768, 1024), 2)
write_fft("noise16_2048", rng.integers(-32768, 32768, 2048), 2)
write_fft("noise8_64", rng.integers(-128, 128, 64), 1)
t = np.arange(1024)
tones = 9000 * np.sin(2 * np.pi * 37 * t / 1024) + 3000 * np.cos(2 * np.pi * 200.5 * t / 1024)
write_fft("tones16_1024", np.round(tones + rng.normal(0, 50, 1024)).astype(np.int64), 2)
