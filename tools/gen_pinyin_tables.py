#!/usr/bin/env python3
"""Generates reader/framework/base/rf_pinyin_table.inc: the first letter of
the pinyin reading of every ideograph U+4E00..U+9FA5, and the syllable
table (475 syllables, each with the ideographs read that way).

Data: ICU's Han-Latin transliteration (Debian icu-devtools' uconv), tone
marks dropped and u-diaeresis written v. The first letters differ from ICU
only where tools/pinyin_exceptions.txt says so. A few characters are
listed under more than one syllable (GIVEN_EXTRA); ICU's reading of a
character whose syllable is not one of the 475 is tried with u and v
swapped, else the character stays unlisted (the conversion then appends
nothing for it).

Run: python3 tools/gen_pinyin_tables.py > reader/framework/base/rf_pinyin_table.inc
The output is deterministic.
"""
import os
import subprocess
import sys
import unicodedata

FIRST, LAST = 0x4E00, 0x9FA5

SYLLABLES = """A Ai An Ang Ao Ba Bai Ban Bang Bao Be Bei Ben Beng Bi Bia Bian Biao Bie Bin Bing
Bo Bu Ca Cai Can Cang Cao Ce Cen Ceng Ceok Ceom Ceon Ceor Cha Chai Chan Chang Chao Che Chen Cheng
Chi Chong Chou Chu Chua Chuai Chuan Chuang Chui Chun Chuo Ci Cis Cong Cou Cu Cuan Cui Cun Cuo Da
Dai Dan Dang Dao De Dei Dem Den Deng Di Dia Dian Diao Die Dim Ding Diu Dong Dou Du Duan Dui Dul
Dun Duo E En Eng Eo Eol Eom Eos Er Fa Fan Fang Fei Fen Feng Fo Fou Fu Ga Gad Gai Gan Gang Gao Ge
Gei Gen Geng Gib Go Gong Gou Gu Gua Guai Guan Guang Gui Gun Guo Ha Hai Hal Han Hang Hao He Hei Hen
Heng Ho Hol Hong Hou Hu Hua Huai Huan Huang Hui Hun Huo Hwa I Ji Jia Jian Jiang Jiao Jie Jin Jing
Jiong Jiu Jou Ju Juan Jue Jun Ka Kai Kal Kan Kang Kao Ke Kei Ken Keng Ki Kong Kos Kou Ku Kua Kuai
Kuan Kuang Kui Kun Kuo Kweok Kwi La Lai Lan Lang Lao Le Lei Li Lia Lian Liang Liao Lie Lin Ling
Liu Lo Long Lou Lu Luan Lue Lun Luo Lv M Ma Mai Man Mang Mao Me Mei Men Meng Meo Mi Mian Miao Mie
Min Ming Miu Mo Mou Mu Myeo Myeon Myeong N Na Nai Nan Nang Nao Ne Nei Nem Nen Neng Neus Ng Ngag
Ngai Ngam Ni Nian Niao Nie Nin Ning Niu Nong Nou Nu Nuan Nue Nun Nung Nuo Nv Nve O Oes Ol On Ou Pa
Pai Pak Pan Pang Pao Pei Pen Peng Peol Phas Phdeng Phoi Phos Pi Pian Piao Pie Pin Ping Po Pou Ppun
Pu Q Qi Qia Qian Qiang Qiao Qie Qin Qing Qiong Qiu Qu Quan Que Qun Ra Ram Ran Rang Rao Re Ren Ri
Rong Rou Ru Rua Ruan Rui Run Ruo Sa Saeng Sai Sal San Sang Sao Se Sed Sei Sen Seng Seo Seon Sha
Shai Shan Shang Shao She Shen Sheng Shi Shou Shu Shua Shuai Shuan Shuang Shui Shun Shuo Shw Si So
Sol Song Sou Su Suan Sui Sun Suo Ta Tae Tai Tan Tang Tao Teng Ti Tian Tiao Tie Ting Tol Ton Tong
Tou Tu Tuan Tui Tun Tuo Uu Wa Wai Wan Wang Wei Wen Weng Wie Wo Wu Xi Xia Xian Xiang Xiao Xie Xin
Xing Xiong Xiu Xu Xuan Xue Xun Ya Yan Yang Yao Ye Yi Yin Ying Yo Yong You Yu Yuan Yue Yun Za Zad
Zai Zan Zang Zao Ze Zei Zen Zeng Zha Zhai Zhan Zhang Zhao Zhe Zhen Zheng Zhi Zhong Zhou Zhu Zhua
Zhuai Zhuan Zhuang Zhui Zhun Zhuo Zi Zo Zong Zou Zu Zuan Zui Zun Zuo""".split()

# Characters listed under a syllable besides ICU's reading, and the rows
# the table was defined with.
GIVEN_EXTRA = {
    "A": "啊阿呵吖嗄腌锕錒",
    "Hang": "行",
    "Heng": "行",
    "Chang": "长",
}


def plain(reading):
    d = unicodedata.normalize("NFD", reading).replace("u\u0308", "v").replace("U\u0308", "V")
    return "".join(ch for ch in d if not unicodedata.combining(ch)).strip()


def icu_readings():
    text = "".join(chr(c) + "\n" for c in range(FIRST, LAST + 1))
    out = subprocess.run(["uconv", "-f", "utf-8", "-t", "utf-8", "-x", "Han-Latin"],
                         input=text.encode(), capture_output=True, check=True).stdout.decode()
    lines = out.split("\n")[:LAST - FIRST + 1]
    result = {}
    for i, line in enumerate(lines):
        p = plain(line)
        if p and p.isascii() and p.isalpha():
            result[FIRST + i] = p.lower()
    return result


def exceptions():
    here = os.path.dirname(os.path.abspath(__file__))
    out = {}
    with open(os.path.join(here, "pinyin_exceptions.txt"), encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            code, letter = line.split()[:2]
            out[int(code[2:], 16)] = letter
    return out


def main():
    readings = icu_readings()
    exc = exceptions()
    letters = []
    for c in range(FIRST, LAST + 1):
        letter = exc.get(c) or (readings[c][0] if c in readings else None)
        if letter is None:
            sys.exit("no first letter for U+%04X: add it to tools/pinyin_exceptions.txt" % c)
        letters.append(letter)
    members = {s: [] for s in SYLLABLES}
    for c in range(FIRST, LAST + 1):
        if c not in readings:
            continue
        r = readings[c].capitalize()
        for cand in (r, r.replace("v", "u"), r.replace("u", "v")):
            if cand in members:
                members[cand].append(c)
                break
    for s, chars in GIVEN_EXTRA.items():
        for ch in chars:
            if ord(ch) not in members[s]:
                members[s].append(ord(ch))
    # The given row "A" lists its characters in that order first.
    first_a = [ord(ch) for ch in GIVEN_EXTRA["A"]]
    members["A"] = first_a + [c for c in members["A"] if c not in first_a]

    w = sys.stdout.write
    w("// Generated by tools/gen_pinyin_tables.py from ICU's Han-Latin; do not edit.\n")
    w("// First letters of U+4E00..U+9FA5, 64 a line.\n")
    w("static const char kPinyinFirstLetters[%d] =\n" % (len(letters) + 1))
    s = "".join(letters)
    for i in range(0, len(s), 64):
        w('    "%s"%s\n' % (s[i:i + 64], ";" if i + 64 >= len(s) else ""))
    w("\nstruct RF_PinyinSyllable {\n  const char* syllable;\n  const char16_t* chars;\n};\n")
    w("static const RF_PinyinSyllable kPinyinSyllables[%d] = {\n" % len(SYLLABLES))
    for syl in SYLLABLES:
        chars = "".join("\\x%04X" % c for c in members[syl])
        w('    {"%s", u"%s"},\n' % (syl, chars))
    w("};\n")


if __name__ == "__main__":
    main()
