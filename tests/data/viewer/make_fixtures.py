#!/usr/bin/env python3
"""Writes the viewer's metadata fixture, metadata_64x48_o6.jpg: a small JPEG
whose header holds what other programs put there, in this order:

  APP0  JFIF (from cjpeg)
  APP1  EXIF: Make "TestCam", Orientation 6, DateTimeOriginal, the pixel
        dimensions, and a thumbnail (IFD 1) that is plain green
  APP1  XMP: tiff:Orientation="6", a rating and two keywords
  APP13 Photoshop IRB with IPTC: a caption and a keyword
  COM   "Lumivex test comment"

The stored pixels are 64 x 48, the top half red and the bottom half blue;
upright (orientation 6 turns it a quarter clockwise) the picture is 48 x 64,
blue on the left and red on the right. Run it from this folder; it needs
cjpeg (libjpeg-turbo-progs).
"""
import struct
import subprocess

W, H = 64, 48
RED, BLUE, GREEN = (220, 30, 30), (30, 40, 220), (30, 200, 40)


def cjpeg(width, height, pixel, quality):
    rows = b"".join(bytes(pixel(x, y)) for y in range(height) for x in range(width))
    ppm = b"P6\n%d %d\n255\n" % (width, height) + rows
    return subprocess.run(["cjpeg", "-quality", str(quality)], input=ppm, check=True,
                          stdout=subprocess.PIPE).stdout


def segment(marker, payload):
    return bytes([0xFF, marker]) + struct.pack(">H", len(payload) + 2) + payload


def exif(thumbnail):
    # Little-endian TIFF: header, IFD0, Exif IFD, IFD1, then the values.
    ifd0_at = 8
    ifd0_size = 2 + 3 * 12 + 4
    exif_at = ifd0_at + ifd0_size
    exif_size = 2 + 3 * 12 + 4
    ifd1_at = exif_at + exif_size
    ifd1_size = 2 + 3 * 12 + 4
    make_at = ifd1_at + ifd1_size
    make = b"TestCam\0"
    date_at = make_at + len(make)
    date = b"2024:05:01 10:20:30\0"
    thumb_at = date_at + len(date)

    def entry(tag, kind, count, value):
        if kind == 3 and count == 1:
            return struct.pack("<HHIHH", tag, kind, count, value, 0)
        return struct.pack("<HHII", tag, kind, count, value)

    t = b"II" + struct.pack("<HI", 42, ifd0_at)
    t += struct.pack("<H", 3)
    t += entry(0x010F, 2, len(make), make_at)      # Make
    t += entry(0x0112, 3, 1, 6)                    # Orientation
    t += entry(0x8769, 4, 1, exif_at)              # Exif IFD
    t += struct.pack("<I", ifd1_at)
    t += struct.pack("<H", 3)
    t += entry(0x9003, 2, len(date), date_at)      # DateTimeOriginal
    t += entry(0xA002, 4, 1, W)                    # PixelXDimension
    t += entry(0xA003, 3, 1, H)                    # PixelYDimension
    t += struct.pack("<I", 0)
    t += struct.pack("<H", 3)
    t += entry(0x0103, 3, 1, 6)                    # Compression: JPEG
    t += entry(0x0201, 4, 1, thumb_at)             # JPEGInterchangeFormat
    t += entry(0x0202, 4, 1, len(thumbnail))       # JPEGInterchangeFormatLength
    t += struct.pack("<I", 0)
    assert len(t) == make_at
    t += make + date + thumbnail
    return segment(0xE1, b"Exif\0\0" + t)


def xmp():
    packet = (
        '<?xpacket begin="\ufeff" id="W5M0MpCehiHzreSzNTczkc9d"?>\n'
        '<x:xmpmeta xmlns:x="adobe:ns:meta/">\n'
        ' <rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">\n'
        '  <rdf:Description rdf:about=""\n'
        '    xmlns:tiff="http://ns.adobe.com/tiff/1.0/"\n'
        '    xmlns:xmp="http://ns.adobe.com/xap/1.0/"\n'
        '    xmlns:dc="http://purl.org/dc/elements/1.1/"\n'
        '   tiff:Orientation="6" xmp:Rating="4">\n'
        '   <dc:subject><rdf:Bag><rdf:li>Lumivex test</rdf:li><rdf:li>holiday</rdf:li></rdf:Bag></dc:subject>\n'
        '  </rdf:Description>\n'
        ' </rdf:RDF>\n'
        '</x:xmpmeta>\n'
        '<?xpacket end="w"?>').encode("utf-8")
    return segment(0xE1, b"http://ns.adobe.com/xap/1.0/\0" + packet)


def iptc():
    def dataset(number, value):
        return bytes([0x1C, 2, number]) + struct.pack(">H", len(value)) + value
    data = dataset(0, b"\x00\x04") + dataset(120, b"A test caption") + dataset(25, b"holiday")
    if len(data) % 2:
        data += b"\0"
    irb = b"8BIM" + struct.pack(">H", 0x0404) + b"\0\0" + struct.pack(">I", len(data)) + data
    return segment(0xED, b"Photoshop 3.0\0" + irb)


def main():
    picture = cjpeg(W, H, lambda x, y: RED if y < H // 2 else BLUE, 90)
    thumbnail = cjpeg(16, 12, lambda x, y: GREEN, 90)
    assert picture[:4] == b"\xFF\xD8\xFF\xE0"
    jfif_end = 4 + struct.unpack(">H", picture[4:6])[0]
    inserted = exif(thumbnail) + xmp() + iptc() + segment(0xFE, b"Lumivex test comment")
    with open("metadata_64x48_o6.jpg", "wb") as f:
        f.write(picture[:jfif_end] + inserted + picture[jfif_end:])


if __name__ == "__main__":
    main()
