"""Fast looks at an X display: whole-screen grabs through xwd, colour counts
and the places of plain-coloured buttons. Standard library only."""

import subprocess


class Grab:
    """One picture of the root window of a 24-bit screen."""

    def __init__(self, display):
        data = subprocess.run(["xwd", "-root", "-silent"], env={"DISPLAY": display},
                              capture_output=True, check=True).stdout
        field = [int.from_bytes(data[4 * i:4 * i + 4], "big") for i in range(25)]
        header_size, self.width, self.height = field[0], field[4], field[5]
        msb_first, bits_per_pixel, self.stride, ncolors = field[7] == 1, field[11], field[12], field[19]
        if bits_per_pixel not in (24, 32):
            raise RuntimeError(f"xwd: {bits_per_pixel} bits per pixel, expected 24 or 32")
        self.step = bits_per_pixel // 8  # lines may still be padded to 32-bit pixels
        self.data = data[header_size + 12 * ncolors:]
        # Where red, green and blue sit within a pixel.
        self.order = (1, 2, 3) if msb_first else (2, 1, 0)

    def pixel(self, x, y):
        at = y * self.stride + self.step * x
        return tuple(self.data[at + i] for i in self.order)

    def _bytes_of(self, rgb):
        out = bytearray(3)
        for channel, place in zip(rgb, self.order):
            out[place - min(self.order)] = channel
        return bytes(out)

    def count(self, rgb):
        """How many pixels have exactly this colour (a plain fill, not text)."""
        return self.data.count(self._bytes_of(rgb))

    def count_near(self, rgb, region, tolerance):
        """How many pixels inside `region` are within `tolerance` of `rgb` on
        every channel (an engine may shift a colour slightly)."""
        left, top, right, bottom = region
        return sum(1 for y in range(top, bottom) for x in range(left, right)
                   if all(abs(a - b) <= tolerance for a, b in zip(self.pixel(x, y), rgb)))

    def share(self, rgb, left, top, right, bottom):
        total = max(0, right - left) * max(0, bottom - top)
        hits = sum(1 for y in range(top, bottom) for x in range(left, right) if self.pixel(x, y) == tuple(rgb))
        return hits / total if total else 0.0

    def blobs(self, rgb, region, width, height, gap=16):
        """Boxes (left, top, right, bottom) of the areas of exactly `rgb` inside
        `region` whose rows run `width` (min, max) pixels and that are `height`
        (min, max) rows high: plain buttons, found by their fill. Parts less
        than `gap` rows apart (above and below a button's label) are one."""
        left, top, right, bottom = region
        target = self._bytes_of(rgb)
        lo = min(self.order)
        runs_by_row = []
        for y in range(top, bottom):
            runs, start = [], None
            base = y * self.stride
            for x in range(left, right + 1):
                inside = x < right and self.data[base + self.step * x + lo:base + self.step * x + lo + 3] == target
                if inside and start is None:
                    start = x
                elif not inside and start is not None:
                    if width[0] <= x - start <= width[1]:
                        runs.append((start, x))
                    start = None
            runs_by_row.append(runs)
        # Stack runs that overlap the run below them into boxes.
        boxes, open_boxes = [], []
        for dy, runs in enumerate(runs_by_row):
            y = top + dy
            still_open = []
            for (x0, x1) in runs:
                for box in open_boxes:
                    if box[0] < x1 and x0 < box[2] and box[3] == y:
                        box[0], box[2], box[3] = min(box[0], x0), max(box[2], x1), y + 1
                        still_open.append(box)
                        break
                else:
                    box = [x0, y, x1, y + 1]
                    still_open.append(box)
                    boxes.append(box)
            open_boxes = still_open
        merged = []
        for box in boxes:
            for other in merged:
                if box[0] < other[2] and other[0] < box[2] and box[1] - other[3] < gap:
                    other[0], other[2] = min(other[0], box[0]), max(other[2], box[2])
                    other[1], other[3] = min(other[1], box[1]), max(other[3], box[3])
                    break
            else:
                merged.append(list(box))
        return [tuple(b) for b in merged if height[0] <= b[3] - b[1] <= height[1]]
