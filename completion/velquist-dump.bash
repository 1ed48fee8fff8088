# bash completion for velquist-dump: its options, the kinds of --format, the
# character sets of --make-charset (those iconv -l lists), and compiled files
# (.CHX .ESX .LNX .KBD .RDX .HLX in any letter case, .KBD alone after --map,
# or any file once --format is given) and directories.   -*- shell-script -*-

# The names of the character sets that iconv knows.
_velquist_dump_charsets()
{
    iconv -l 2>/dev/null | tr -s ', ' '

' | sed -n 's,//$,,p'
}

_velquist_dump()
{
    local cur=${COMP_WORDS[COMP_CWORD]}
    local prev=${COMP_WORDS[COMP_CWORD - 1]}
    local kinds='charset escape language keyboard random help'
    COMPREPLY=()

    # Bash splits "--format=help" at the "=" into three words.
    if [[ $cur == = && $prev == --format ]]; then
        COMPREPLY=($kinds)
        return
    fi
    if [[ $prev == = && ${COMP_WORDS[COMP_CWORD - 2]} == --format ]]; then
        COMPREPLY=($(compgen -W "$kinds" -- "$cur"))
        return
    fi
    if [[ $cur == --format=* ]]; then
        COMPREPLY=($(compgen -P --format= -W "$kinds" -- "${cur#--format=}"))
        return
    fi
    # --make-charset=FROM:TO: bash splits it at "=" and ":" too.
    if [[ $cur == --make-charset=* ]]; then
        COMPREPLY=($(compgen -P --make-charset= -W "$(_velquist_dump_charsets)" -- "${cur#--make-charset=}"))
        return
    fi
    if [[ ($prev == = && ${COMP_WORDS[COMP_CWORD - 2]} == --make-charset) ||
          ($prev == : && ${COMP_WORDS[COMP_CWORD - 3]} == = && ${COMP_WORDS[COMP_CWORD - 4]} == --make-charset) ]]; then
        COMPREPLY=($(compgen -W "$(_velquist_dump_charsets)" -- "$cur"))
        return
    fi
    if [[ $cur == = && $prev == --make-charset ]]; then
        COMPREPLY=($(_velquist_dump_charsets))
        return
    fi
    if [[ $cur == --output=* ]]; then
        compopt -o filenames 2>/dev/null
        COMPREPLY=($(compgen -P --output= -f -- "${cur#--output=}"))
        return
    fi
    # --text names any file: the random text file of an index.
    if [[ $prev == = && ${COMP_WORDS[COMP_CWORD - 2]} == --text ]]; then
        compopt -o filenames 2>/dev/null
        COMPREPLY=($(compgen -f -- "$cur"))
        return
    fi
    if [[ $cur == --text=* ]]; then
        compopt -o filenames 2>/dev/null
        COMPREPLY=($(compgen -P --text= -f -- "${cur#--text=}"))
        return
    fi
    if [[ $prev == -o || $prev == --output || $prev == --text ]]; then
        compopt -o filenames 2>/dev/null
        COMPREPLY=($(compgen -f -- "$cur"))
        return
    fi

    local i options_ended=0 any_file=0 map=0
    for ((i = 1; i < COMP_CWORD; i++)); do
        case ${COMP_WORDS[i]} in
            --) options_ended=1 ;;
            --format | --format=*) any_file=1 ;;
            --map) map=1 ;;
        esac
    done

    if [[ $cur == -* ]] && ((!options_ended)); then
        COMPREPLY=($(compgen -W '-o --output= --format= --text= --all --grid --raw-bytes --check --map --make-charset=
            --number-a= --number-b= --range-mode= --name-a= --name-b= --replacement= --help --version --' -- "$cur"))
        [[ ${#COMPREPLY[@]} == 1 && ${COMPREPLY[0]} == *= ]] && compopt -o nospace 2>/dev/null
        return
    fi

    compopt -o filenames 2>/dev/null
    local file extension
    while IFS= read -r file; do
        extension=${file##*.}
        if [[ -d $file ]] || ((any_file)); then
            COMPREPLY+=("$file")
        elif ((map)); then
            [[ ${extension^^} == KBD ]] && COMPREPLY+=("$file")
        else
            case ${extension^^} in
                CHX | ESX | LNX | KBD | RDX | HLX) COMPREPLY+=("$file") ;;
            esac
        fi
    done < <(compgen -f -- "$cur")
}
complete -F _velquist_dump velquist-dump
