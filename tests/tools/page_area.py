"""Where a point of a PDF page stands on a 96 dpi screen when vxview shows
the page at 100 % (-z 1): centred across the page area, `top` pixels below
its top (8, the page gap, unless the page is centred both ways)."""

SCALE = 96 / 72


class PageArea:
    def __init__(self, page_w, page_h, width=900, top=8):
        self.left = (width - page_w * SCALE) / 2
        self.top = top
        self.page_h = page_h

    def px(self, x, y):
        return (int(round(self.left + x * SCALE)),
                int(round(self.top + (self.page_h - y) * SCALE)))

    def center(self, rect):
        return self.px((rect[0] + rect[2]) / 2, (rect[1] + rect[3]) / 2)
