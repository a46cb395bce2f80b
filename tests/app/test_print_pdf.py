#!/usr/bin/env python3
"""print in the console program, read back with poppler's tools.

Usage: test_print_pdf.py CONSOLE_PROGRAM SCRATCH_FOLDER

Runs the console program's read-eval-print loop on print commands in a fresh
scratch folder (its current directory), then checks the PDFs it wrote with
pdfinfo, pdffonts and pdftotext, and counts pixels of pages rendered by
pdftoppm. Last, a copy of the program in an application folder without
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
    return subprocess.run(list(arguments), capture_output=True, text=True, cwd=folder).stdout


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
]


def main(program, scratch):
    shutil.rmtree(scratch, ignore_errors=True)
    work = os.path.join(scratch, 'work')
    os.makedirs(work)
    answers, _ = run_console(program, work, [c for c, _ in COMMANDS])
    for (command, pdf), answer in zip(COMMANDS, answers + [''] * len(COMMANDS)):
        check(answer == 'ok' and os.path.exists(os.path.join(work, pdf)), '%s answers ok (%r)' % (command, answer))
    if failures:
        return

    info = tool(work, 'pdfinfo', 't.pdf')
    check(re.search(r'^Pages: +1$', info, re.M) is not None, 'one page')
    check(re.search(r'^Page size: +612 x 792 pts \(letter\)$', info, re.M) is not None, 'a Letter page')
    check('hello default kml!' in tool(work, 'pdftotext', 't.pdf', '-'), 'the text is in the PDF')
    check('Helvetica' in tool(work, 'pdffonts', 't.pdf'), 'set in Helvetica')

    check(red_pixels(work, 'red.pdf') > 500, 'the 50-point text is red')

    line = font_line(tool(work, 'pdffonts', 'ru.pdf'), 'FreeSans')
    check('TrueType' in line and ' yes ' in line, 'Russian in an embedded FreeSans TrueType font: %r' % line)
    line = font_line(tool(work, 'pdffonts', 'ja.pdf'), 'MS-Gothic')
    check(line != '' and ' no ' in line, 'Japanese in MS-Gothic, not embedded: %r' % line)
    check_letters(work)
    check_without_fonts(program, scratch, work)


def check_letters(work):
    check('Ёлкаийод' in text_of(work, 'ru.pdf'), 'the Russian text reads back')
    for language in ('ru', 'tr', 'pl'):
        accented = dark_pixels(work, language + '_accented.pdf')
        plain = dark_pixels(work, language + '_plain.pdf')
        check(plain > 50 and accented > plain, '%s accents drawn (%d > %d dark pixels)' % (language, accented, plain))

    check('5€?' in text_of(work, 'en.pdf'), 'code page 1252 with ? for what it lacks')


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
