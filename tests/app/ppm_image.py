# The screenshots' crops as the display scripts read them: convert ... ppm:-
# writes an 8-bit binary PPM (P6) to the pipe; read() takes it whole from
# standard input and answers its width, height and px(x, y), the (r, g, b)
# of a pixel. A crop that is no such image (convert failed, the window went
# away) ends the script with a message instead of a wrong count.
import sys


def read(stream=None):
    data = (stream or sys.stdin.buffer).read()
    # The header: P6, width, height and the largest value, with # comments.
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        if data[at:at + 1] == b"#":
            at = data.find(b"\n", at) + 1
            if at == 0:
                break
            continue
        end = at
        while end < len(data) and not data[end:end + 1].isspace():
            end += 1
        if end == at:
            break
        fields.append(data[at:end])
        at = end
    if len(fields) < 4 or fields[0] != b"P6" or fields[3] != b"255":
        sys.exit("not an 8-bit PPM image: %r" % data[:20])
    w, h = int(fields[1]), int(fields[2])
    pix = data[at + 1:]
    if len(pix) < 3 * w * h:
        sys.exit("a PPM image of %d x %d with %d bytes of pixels" % (w, h, len(pix)))

    def px(x, y):
        i = 3 * (y * w + x)
        return pix[i], pix[i + 1], pix[i + 2]

    return w, h, px
