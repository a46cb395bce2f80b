#!/usr/bin/env python3
"""print in the console program, read back with poppler's tools.

Usage: test_print_pdf.py CONSOLE_PROGRAM SCRATCH_FOLDER

Runs the console program's read-eval-print loop on print commands in a fresh
scratch folder (its current directory), then checks the PDFs it wrote with
pdfinfo, pdffonts and pdftotext, and counts pixels of pages rendered by
pdftoppm: fonts embedded, long documents on several pages inside their
margins, and failures that answer error with their reason logged. Last, a copy of the program in an application folder without
fonts/ must answer error for a Russian print and go on.
"""
import os
import re
import shutil
import subprocess
import sys

failures = []
passes = []


def check(condition, what):
    print(('ok      ' if condition else 'FAILED  ') + what)
    (passes if condition else failures).append(what)


def run_console(program, folder, commands):
    """The results of the commands, one per command, in order."""
    lines = ['console'] + commands + ['q', 'quit']
    done = subprocess.run([program], input='\n'.join(lines) + '\n', capture_output=True, text=True,
                          cwd=folder, timeout=600)
    check(done.returncode == 0, 'the console program ends cleanly (status %d)' % done.returncode)
    # Each command's answer follows a "> " prompt line.
    parts = done.stdout.split('> \n')[1:]
    answers = [part.split('\n', 1)[0] for part in parts]
    return answers[:len(commands)], done.stderr


def tool(folder, *arguments):
    """A poppler tool's output; a warning on its standard error fails the
    check: a PDF that reads with warnings may give no text to copy or search."""
    done = subprocess.run(list(arguments), capture_output=True, text=True, cwd=folder)
    check(not done.stderr.strip(), '%s reads %s without a warning (it said: %s)'
          % (arguments[0], ' '.join(arguments[1:]), done.stderr.strip()[:300]))
    return done.stdout


def raster(folder, pdf, dpi=72):
    """The first page at the resolution: (width, height, RGB bytes)."""
    stem = pdf + '.page%d' % dpi
    subprocess.run(['pdftoppm', '-r', str(dpi), '-singlefile', pdf, stem], cwd=folder, check=True)
    data = open(os.path.join(folder, stem + '.ppm'), 'rb').read()
    fields = data.split(maxsplit=4)
    width, height = int(fields[1]), int(fields[2])
    return width, height, fields[4][-width * height * 3:]


def dark_pixels(folder, pdf):
    # Small text: fine enough that an accent covers whole pixels.
    _, _, rgb = raster(folder, pdf, 300)
    return sum(1 for i in range(0, len(rgb), 3) if rgb[i] + rgb[i + 1] + rgb[i + 2] < 384)


def red_pixels(folder, pdf):
    _, _, rgb = raster(folder, pdf)
    return sum(1 for i in range(0, len(rgb), 3) if rgb[i] > 200 and rgb[i + 1] < 60 and rgb[i + 2] < 60)


def text_of(work, pdf):
    """pdftotext's text without blanks: it may join or split words placed one by one."""
    return re.sub(r'\s+', '', tool(work, 'pdftotext', pdf, '-'))


def font_line(fonts, name):
    for line in fonts.splitlines():
        if name in line:
            return line
    return ''


RED_KML = ("[print '[kml [style {[marginSize 2] [boxSizing borderBox] [borderSize 8] [widthShrinkToFit true]}] "
           "[body [style {[textAlign left] [boxSizing borderBox] [marginSize 2] [width 588] [borderSize 1] "
           "[fontColor \"ff0000\"] [fontSize 50] [lineHeightFraction 1.3]}] \"Hello my KML!\" ]] \"red.pdf\" 'quiet]")

MIXED = 'Русский Żółć → 日本語'
LINES = ['Line %d of the cue list' % i for i in range(1, 201)]
ROWS = ['Cue,Time,Position,Effect'] + ['%d,%d.0,P%d,Red peony %d' % (i, 2 * i, i % 10, i) for i in range(1, 241)]

# (command, PDF it writes)
COMMANDS = [
    ('[print "hello default kml!" "t.pdf" \'quiet]', 't.pdf'),
    (RED_KML, 'red.pdf'),
    ('[print "Ёлка и йод" "ru.pdf" \'quiet \'ru]', 'ru.pdf'),
    ('[print "ЁЁЁЁ" "ru_accented.pdf" \'quiet \'ru]', 'ru_accented.pdf'),
    ('[print "ЕЕЕЕ" "ru_plain.pdf" \'quiet \'ru]', 'ru_plain.pdf'),
    ('[print "ŞĞÜ" "tr_accented.pdf" \'quiet \'tr]', 'tr_accented.pdf'),
    ('[print "SGU" "tr_plain.pdf" \'quiet \'tr]', 'tr_plain.pdf'),
    ('[print "ŻĄĘ" "pl_accented.pdf" \'quiet \'pl]', 'pl_accented.pdf'),
    ('[print "ZAE" "pl_plain.pdf" \'quiet \'pl]', 'pl_plain.pdf'),
    ('[print "日本" "ja.pdf" \'quiet \'ja]', 'ja.pdf'),
    ('[print "5 € ł" "en.pdf" \'quiet]', 'en.pdf'),
    ('[print "Mixed 日本語" "ja_mixed.pdf" \'quiet \'ja]', 'ja_mixed.pdf'),
    ('[print "%s" "mixed.pdf" \'quiet]' % MIXED, 'mixed.pdf'),
    ('[print [readTextFile "lines.txt"] "lines.pdf" \'quiet]', 'lines.pdf'),
    ('[print [readTextFile "rows.csv"] "rows.pdf" \'quiet :tableIfLooksLikeCsv]', 'rows.pdf'),
    ('[print [readTextFile "rows.csv"] "rows_a4.pdf" \'quiet \'a4 :tableIfLooksLikeCsv]', 'rows_a4.pdf'),
    # The language is the first symbol that is a supported code.
    ('[print "Ёлка" "ru_second.pdf" \'quiet \'english \'ru \'ja]', 'ru_second.pdf'),
]

# What fails answers error and says why (the console shows the log).
FAILING = [
    ('[print "hi" "no such folder/x.pdf" \'quiet]', 'no such folder/x.pdf cannot be written'),
    ('[print "hi" \'quiet]', 'no file to print to was chosen'),
    ('[print \'[kml [noSuchTag "x"]] "bad.pdf" \'quiet]', 'print: '),
]



def main(program, scratch):
    shutil.rmtree(scratch, ignore_errors=True)
    work = os.path.join(scratch, 'work')
    os.makedirs(work)
    with open(os.path.join(work, 'lines.txt'), 'w') as out:
        out.write('\n'.join(LINES) + '\n')
    with open(os.path.join(work, 'rows.csv'), 'w') as out:
        out.write('\n'.join(ROWS) + '\n')
    answers, errors = run_console(program, work, [c for c, _ in COMMANDS] + [c for c, _ in FAILING])
    for (command, reason), answer in zip(FAILING, answers[len(COMMANDS):] + [''] * len(FAILING)):
        check(answer == 'error' and reason in errors, '%s answers error and logs %r (%r)' % (command, reason, answer))
    answers = answers[:len(COMMANDS)]
    for (command, pdf), answer in zip(COMMANDS, answers + [''] * len(COMMANDS)):
        check(answer == 'ok' and os.path.exists(os.path.join(work, pdf)), '%s answers ok (%r)' % (command, answer))
    if failures:
        return

    info = tool(work, 'pdfinfo', 't.pdf')
    check(re.search(r'^Pages: +1$', info, re.M) is not None, 'one page')
    check(re.search(r'^Page size: +612 x 792 pts \(letter\)$', info, re.M) is not None, 'a Letter page')
    check('hello default kml!' in tool(work, 'pdftotext', 't.pdf', '-'), 'the text is in the PDF')
    check('FreeSans' in tool(work, 'pdffonts', 't.pdf'), 'set in FreeSans')
    check('1 page(s) written to' in errors, 'the page count is logged')

    check(red_pixels(work, 'red.pdf') > 500, 'the 50-point text is red')

    line = font_line(tool(work, 'pdffonts', 'ru.pdf'), 'FreeSans')
    check('TrueType' in line and ' yes ' in line, 'Russian in an embedded FreeSans TrueType font: %r' % line)
    line = font_line(tool(work, 'pdffonts', 'ru_second.pdf'), 'FreeSans')
    check('TrueType' in line and ' yes ' in line, "'english passed over for 'ru: %r" % line)
    check_embedded(work)
    check_letters(work)
    check_pages(work, errors)
    check_without_fonts(program, scratch, work)


def check_letters(work):
    check('Ёлкаийод' in text_of(work, 'ru.pdf'), 'the Russian text reads back')
    for language in ('ru', 'tr', 'pl'):
        accented = dark_pixels(work, language + '_accented.pdf')
        plain = dark_pixels(work, language + '_plain.pdf')
        check(plain > 50 and accented > plain, '%s accents drawn (%d > %d dark pixels)' % (language, accented, plain))

    check('5€ł' in text_of(work, 'en.pdf'), 'no language: what Latin-1 lacks is printed too')


def check_embedded(work):
    """Every face of every PDF is embedded; CJK comes from an installed TrueType face."""
    for _, pdf in COMMANDS:
        lines = tool(work, 'pdffonts', pdf).splitlines()[2:]
        check(lines and all(' yes ' in line for line in lines), '%s: every font embedded %r' % (pdf, lines))
    fonts = tool(work, 'pdffonts', 'ja.pdf')
    check('IPAGothic' in fonts, 'Japanese in IPA Gothic')
    fonts = tool(work, 'pdffonts', 'ja_mixed.pdf')
    check('FreeSans' in fonts and 'IPAGothic' in fonts, 'Latin of a Japanese document in FreeSans')
    check(text_of(work, 'ja_mixed.pdf') == 'Mixed日本語', 'mixed Japanese reads back')
    text = tool(work, 'pdftotext', 'mixed.pdf', '-').strip()
    check(text == MIXED, 'no language: %r reads back unchanged (%r)' % (MIXED, text))


def check_pages(work, errors):
    """Long documents continue on more pages, inside the margins."""
    info = tool(work, 'pdfinfo', 'lines.pdf')
    check(re.search(r'^Pages: +4$', info, re.M) is not None, '200 lines on 4 pages')
    check('4 page(s) written to' in errors, 'the answer logs 4 pages')
    lines = [line for line in tool(work, 'pdftotext', 'lines.pdf', '-').splitlines() if line.strip()]
    check(lines == LINES, 'all 200 lines, in order')
    for pdf, size in (('rows.pdf', 'letter'), ('rows_a4.pdf', 'A4')):
        info = tool(work, 'pdfinfo', pdf)
        pages = int(re.search(r'^Pages: +(\d+)$', info, re.M).group(1))
        check(pages > 1 and '(%s)' % size in info, '%s: %d pages of %s' % (pdf, pages, size))
        text = tool(work, 'pdftotext', '-layout', pdf, '-')
        cues = [int(m.group(1)) for m in re.finditer(r'Red peony (\d+)', text)]
        check(cues == list(range(1, 241)), '%s: all 240 rows, in order' % pdf)
        headers = [p for p in text.split('\f') if p.strip()]
        check(len(headers) == pages and all(re.search(r'Cue +Time +Position +Effect', p) for p in headers),
              '%s: the header row on every page' % pdf)
    check_margins_and_padding(work)


def check_margins_and_padding(work):
    dpi = 72
    width, height, rgb = raster(work, 'rows.pdf', dpi)

    def grey(x, y):
        i = (y * width + x) * 3
        return (rgb[i] + rgb[i + 1] + rgb[i + 2]) // 3

    inked = [(x, y) for y in range(height) for x in range(width) if grey(x, y) < 250]
    left = min(x for x, _ in inked)
    top = min(y for _, y in inked)
    right = width - 1 - max(x for x, _ in inked)
    bottom = height - 1 - max(y for _, y in inked)
    check(min(left, top, right) >= 0.4 * dpi, 'the table keeps 0.4 inch from the edges (%d %d %d px)' % (left, top, right))
    check(bottom >= 0.4 * dpi, 'and from the bottom (%d px)' % bottom)
    # Row lines: grey pixel rows across the table (the rows' backgrounds are
    # lighter). Text is dark; none of it may touch the two pixel rows above a line.
    span = width - left - right
    lines = [y for y in range(height) if sum(1 for x in range(left, width - right) if grey(x, y) < 200) > 0.9 * span]
    touching = [y for y in lines if y > top + 2 and any(grey(x, y - d) < 128 for d in (1, 2)
                                                         for x in range(left, width - right))]
    check(len(lines) >= 2, 'row lines found (%d)' % len(lines))
    check(not touching, 'cell padding: no dark pixel within 2 px above a row line (%r)' % touching[:5])


def check_without_fonts(program, scratch, work):
    # An application folder without fonts/: the program's copy finds its
    # k_sig there, with everything else of the real folder but the fonts.
    source = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    source = os.path.dirname(source)
    bare = os.path.join(scratch, 'app')
    os.makedirs(os.path.join(bare, 'bin'))
    for name in os.listdir(source):
        if name not in ('fonts', 'build') and not name.startswith('.'):
            os.symlink(os.path.join(source, name), os.path.join(bare, name))
    copy = os.path.join(bare, 'bin', os.path.basename(program))
    try:
        os.link(program, copy)
    except OSError:
        shutil.copy2(program, copy)
    answers, errors = run_console(copy, work, ['[print "Ёлка" "nofonts.pdf" \'quiet \'ru]', '[+ 1 2]'])
    check(answers[:1] == ['error'], 'without fonts/ a Russian print answers error (%r)' % answers[:1])
    check('fonts/FreeSans.ttf' in errors, 'a log line names the font file')
    check(answers[1:2] == ['3'], 'the program goes on')
    check(not os.path.exists(os.path.join(work, 'nofonts.pdf')), 'no file is written')


if __name__ == '__main__':
    main(sys.argv[1], sys.argv[2])
    print('%d passed, %d failed' % (len(passes), len(failures)))
    sys.exit(1 if failures else 0)
