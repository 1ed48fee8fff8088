# bash completion for velquist: its options, the value of --messages, and
# directories for the HOME argument (one at most).   -*- shell-script -*-

_velquist()
{
    local cur=${COMP_WORDS[COMP_CWORD]}
    local prev=${COMP_WORDS[COMP_CWORD - 1]}
    COMPREPLY=()

    # Bash splits "--messages=gnu" at the "=" into three words.
    if [[ $cur == = && $prev == --messages ]]; then
        COMPREPLY=(gnu)
        return
    fi
    if [[ $prev == = && ${COMP_WORDS[COMP_CWORD - 2]} == --messages ]]; then
        COMPREPLY=($(compgen -W gnu -- "$cur"))
        return
    fi
    if [[ $cur == --messages=* ]]; then
        COMPREPLY=($(compgen -P --messages= -W gnu -- "${cur#--messages=}"))
        return
    fi

    # What comes before the word: the end of the options, a HOME already given.
    local i word options_ended=0 homes=0
    for ((i = 1; i < COMP_CWORD; i++)); do
        word=${COMP_WORDS[i]}
        if ((options_ended)); then
            homes=$((homes + 1))
        elif [[ $word == -- ]]; then
            options_ended=1
        elif [[ $word == = ]]; then
            # The value of a split "--messages=gnu" is no HOME.
            [[ ${COMP_WORDS[i - 1]} == --messages ]] && i=$((i + 1))
        elif [[ $word != -* ]]; then
            homes=$((homes + 1))
        fi
    done

    if [[ $cur == -* ]] && ((!options_ended)); then
        COMPREPLY=($(compgen -W '--check --warnings --messages= --quiet --help
            --version --' -- "$cur"))
        [[ ${COMPREPLY[*]} == --messages= ]] && compopt -o nospace 2>/dev/null
        return
    fi
    if ((homes == 0)); then
        compopt -o filenames 2>/dev/null
        COMPREPLY=($(compgen -d -- "$cur"))
    fi
}
complete -F _velquist velquist
