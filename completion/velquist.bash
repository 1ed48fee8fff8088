# bash completion for velquist: its options, the values of --messages,
# --console and --kind, a file for -o, and for the operands a HOME directory (one at
# most) or source files (*.CHS, *.ESC, *.LNG, *.KEY, *.RAN, *.HLP, in any
# letter case).   -*- shell-script -*-

_velquist_values()
{
    case $1 in
        --messages) echo console gnu ;;
        --console) echo cp437 utf-8 ascii ;;
        --kind) echo charset escape language keyboard random help ;;
    esac
}

_velquist_sources()
{
    local cur=$1 file
    compopt -o filenames 2>/dev/null
    for file in $(compgen -f -- "$cur"); do
        if [[ -d $file ]] || [[ ${file^^} =~ \.(CHS|ESC|LNG|KEY|RAN|HLP)$ ]]; then
            COMPREPLY+=("$file")
        fi
    done
}

_velquist()
{
    local cur=${COMP_WORDS[COMP_CWORD]}
    local prev=${COMP_WORDS[COMP_CWORD - 1]}
    COMPREPLY=()

    # Bash splits "--messages=gnu" at the "=" into three words.
    if [[ $cur == = && ( $prev == --messages || $prev == --console || $prev == --kind ) ]]; then
        COMPREPLY=($(_velquist_values "$prev"))
        return
    fi
    if [[ $prev == = ]]; then
        local option=${COMP_WORDS[COMP_CWORD - 2]}
        case $option in
            --messages|--console|--kind)
                COMPREPLY=($(compgen -W "$(_velquist_values "$option")" -- "$cur"))
                return ;;
            --output)
                compopt -o filenames 2>/dev/null
                COMPREPLY=($(compgen -f -- "$cur"))
                return ;;
        esac
    fi
    case $cur in
        --messages=*|--console=*|--kind=*)
            COMPREPLY=($(compgen -P "${cur%%=*}=" -W "$(_velquist_values "${cur%%=*}")" -- "${cur#*=}"))
            return ;;
    esac
    if [[ $prev == -o ]]; then
        compopt -o filenames 2>/dev/null
        COMPREPLY=($(compgen -f -- "$cur"))
        return
    fi

    # What comes before the word: the end of the options, the operands given.
    local i word options_ended=0 homes=0 sources=0
    for ((i = 1; i < COMP_CWORD; i++)); do
        word=${COMP_WORDS[i]}
        if [[ $word == = ]]; then
            i=$((i + 1))  # the value of a split "--option=value" is no operand
            continue
        fi
        if ((!options_ended)) && [[ $word == -- ]]; then
            options_ended=1
        elif ((!options_ended)) && [[ $word == -o ]]; then
            i=$((i + 1))
        elif ((options_ended)) || [[ $word != -* ]]; then
            if [[ -d $word ]]; then homes=$((homes + 1)); else sources=$((sources + 1)); fi
        fi
    done

    if [[ $cur == -* ]] && ((!options_ended)); then
        COMPREPLY=($(compgen -W '--check --warnings --strict --messages= --quiet
            --verbose --output= --keep-time --up-to-date --kind= --console= --help --version --' -- "$cur"))
        [[ ${COMPREPLY[*]} == *= ]] && compopt -o nospace 2>/dev/null
        return
    fi
    if ((homes == 0 && sources == 0)); then
        _velquist_sources "$cur"
    elif ((homes == 0)); then
        local all=() file
        _velquist_sources "$cur"
        for file in "${COMPREPLY[@]}"; do [[ -d $file ]] || all+=("$file"); done
        COMPREPLY=("${all[@]}")
    fi
}
complete -F _velquist velquist
