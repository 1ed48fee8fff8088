# bash completion for velquist-dump: its options, the kinds of --format, and
# compiled files (.CHX .ESX .LNX .KBD .RDX .HLX in any letter case, or any
# file once --format is given) and directories.   -*- shell-script -*-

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

    local i options_ended=0 any_file=0
    for ((i = 1; i < COMP_CWORD; i++)); do
        case ${COMP_WORDS[i]} in
            --) options_ended=1 ;;
            --format | --format=*) any_file=1 ;;
        esac
    done

    if [[ $cur == -* ]] && ((!options_ended)); then
        COMPREPLY=($(compgen -W '-o --output= --format= --text= --all --grid --check --help
            --version --' -- "$cur"))
        [[ ${COMPREPLY[*]} == --format= || ${COMPREPLY[*]} == --output= || ${COMPREPLY[*]} == --text= ]] &&
            compopt -o nospace 2>/dev/null
        return
    fi

    compopt -o filenames 2>/dev/null
    local file extension
    while IFS= read -r file; do
        extension=${file##*.}
        if [[ -d $file ]] || ((any_file)); then
            COMPREPLY+=("$file")
        else
            case ${extension^^} in
                CHX | ESX | LNX | KBD | RDX | HLX) COMPREPLY+=("$file") ;;
            esac
        fi
    done < <(compgen -f -- "$cur")
}
complete -F _velquist_dump velquist-dump
