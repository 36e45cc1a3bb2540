# bash completion for velmora-convert: options, output formats, and the files and folders they take.
_velmora_convert() {
    local cur prev
    cur=${COMP_WORDS[COMP_CWORD]}
    prev=${COMP_WORDS[COMP_CWORD-1]}
    case $prev in
        --to)
            mapfile -t COMPREPLY < <(compgen -W 'vl png xpm txt csv xml ans bbcode json cdda' -- "$cur")
            return ;;
        --out-dir|--data)
            mapfile -t COMPREPLY < <(compgen -d -- "$cur")
            return ;;
        -o)
            mapfile -t COMPREPLY < <(compgen -f -- "$cur")
            return ;;
        --font|--cell|-j|--jobs)
            COMPREPLY=()
            return ;;
    esac
    if [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W '--to -o --out-dir --force --font --data --utf8 --no-utf8
            --cell --unique-glyphs -j --quiet --verbose --help --version' -- "$cur")
        return
    fi
    # Inputs: the formats the converter reads, and folders to walk into.
    compopt -o filenames 2>/dev/null
    mapfile -t COMPREPLY < <(compgen -f -X '!*.@(vl|ans|ANS|txt|png)' -- "$cur"; compgen -d -- "$cur")
}
complete -F _velmora_convert velmora-convert
